// The one-file-at-a-time update of a list that the counter editor's tests and
// fuzz target take as their oracle: one job applied to a list's bytes, and a list
// rewritten on its own through a replacement file with its backup. The program
// itself rewrites lists only through the run journal.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "counters/counter_edit.h"
#include "counters/counter_field.h"
#include "counters/counter_update.h"
#include "counters/entry_pass.h"
#include "counters/list_entry.h"
#include "counters/list_text.h"
#include "counters/list_update.h"
#include "lists/wild_match.h"

namespace taly {

// The new bytes of a list after one job: every entry whose name (lowered, a
// pattern) fits job.fileName is raised or given a field.
inline std::string UpdateListBytes(std::string_view bytes, const CounterJob& job, const Settings& settings,
                                   JobOutcome& outcome) {
  outcome = JobOutcome{};
  return RewriteEntries(bytes, settings, [&](std::string& content, const std::string& name) {
    if (!WildMatch(name, job.fileName)) return;
    std::uint16_t newCount = 0;
    LineEdit edit = ApplyCount(content, job, settings, newCount);
    AddLineEdit(outcome, edit, newCount);
  });
}

// Puts a list's new bytes in place, its old bytes kept under backupPath.
inline bool ReplaceList(const std::string& listPath, const std::string& backupPath, std::string_view newBytes) {
  DosListWriter out;
  if (!out.Begin(listPath)) return false;
  out.Write(newBytes);
  return out.Commit(backupPath);
}

// Raises the counter of every entry of the list that matches fileName (lower
// case, with extension, no directory) by count, rewriting the list with its old
// bytes kept as its backup; newCount is set with kCounterUpdated.
inline CounterUpdateResult CounterUpdate(const std::string& listPath, const std::string& fileName,
                                         const std::string& listType, std::uint16_t& newCount, std::uint16_t count,
                                         const Settings& settings) {
  CounterJob job{.fileName = fileName, .isDatelist = IsDatelistType(listType), .count = count};
  try {
    std::string bytes;
    if (CounterUpdateResult read = ReadListForUpdate(listPath, bytes); read != kCounterUpdated) return read;
    JobOutcome outcome;
    std::string newBytes = UpdateListBytes(bytes, job, settings, outcome);
    if (!ReplaceList(listPath, BackupPathOf(listPath), newBytes)) return kListNotCreated;
    if (outcome.result == kCounterUpdated) newCount = outcome.newCount;
    return outcome.result;
  } catch (const std::bad_alloc&) {
    return kListNotCreated;  // the new copy is abandoned; the list is untouched
  }
}

// Puts a ready update's new bytes in place, the old list kept as its backup;
// false (every job then kListNotCreated, the list untouched) when that failed.
inline bool CommitListUpdate(ListUpdate& update) {
  if (!update.readyToCommit) return false;
  bool replaced = false;
  try {
    replaced = ReplaceList(update.listPath, update.backupPath, update.newText.Joined());
  } catch (const std::bad_alloc&) {
    replaced = false;  // the new copy is abandoned; the list is untouched
  }
  update.readyToCommit = false;
  update.newText = SplicedText();
  if (!replaced) update.outcomes.assign(update.jobs.size(), JobOutcome{.result = kListNotCreated, .newCount = 0, .entryPath = {}});
  return replaced;
}

}  // namespace taly
