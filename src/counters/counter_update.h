// CounterUpdate: raises the download counter of one file in one FILES.BBS list,
// rewriting the list through a complete new copy and keeping the old one as .bak.
// Only the counter fields it raises or creates change; every other byte of the
// list stays as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "counters/counter_edit.h"
#include "counters/list_entry.h"

namespace taly {

enum CounterUpdateResult : int {
  kCounterUpdated = 0,
  kListNotMoved = 1,     // no list to update (or it cannot be backed up)
  kBackupNotOpened = 2,  // the list cannot be opened for reading
  kListNotCreated = 3,   // the new list cannot be created or written; the list is untouched
  kFileNotListed = 4,
  kCounterCreated = 5,
};

// What one job came to in one list.
struct JobOutcome {
  CounterUpdateResult result = kFileNotListed;
  std::uint16_t newCount = 0;  // the raised value, with kCounterUpdated
  std::string entryPath;       // EntryOwnPath of the first entry the job changed
};

// Folds the edits of the lines a job matched, in list order, into its outcome: a
// raised field wins (the last raised value is reported), then a created one.
void AddLineEdit(JobOutcome& outcome, LineEdit edit, std::uint16_t newCount);

// The new bytes of a list after one job: every entry whose name (lowered, a
// pattern) fits job.fileName is raised or given a field.
std::string UpdateListBytes(std::string_view bytes, const CounterJob& job, const Settings& settings,
                            JobOutcome& outcome);

// Raises the counter of every entry of the list that matches fileName (lower
// case, with extension, no directory) by count; newCount is set with
// kCounterUpdated.
CounterUpdateResult CounterUpdate(const std::string& listPath, const std::string& fileName, const std::string& listType,
                                  std::uint16_t& newCount, std::uint16_t count, const Settings& settings);

// Reads a whole list for its rewrite; gives kCounterUpdated, kListNotMoved for a
// missing list (or one without room for a backup) or kBackupNotOpened.
CounterUpdateResult ReadListForUpdate(const std::string& listPath, std::string& bytes);

// Puts a list's new bytes in place, its old bytes kept under backupPath.
bool ReplaceList(const std::string& listPath, const std::string& backupPath, std::string_view newBytes);

}  // namespace taly
