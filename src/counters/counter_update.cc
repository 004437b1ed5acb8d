// CounterUpdate: one pass over a list that raises (or inserts) the counter of every
// entry matching a downloaded file, written to a new copy that replaces the list
// only when complete.
#include "counters/counter_update.h"

#include <new>

#include "counters/counter_field.h"
#include "counters/entry_pass.h"
#include "counters/list_text.h"
#include "lists/wild_match.h"
#include "platform/files.h"

namespace taly {

void AddLineEdit(JobOutcome& outcome, LineEdit edit, std::uint16_t newCount) {
  if (edit == LineEdit::Raised) {
    outcome.result = kCounterUpdated;
    outcome.newCount = newCount;
  } else if (outcome.result == kFileNotListed) {
    outcome.result = kCounterCreated;
  }
}

std::string UpdateListBytes(std::string_view bytes, const CounterJob& job, const Settings& settings,
                            JobOutcome& outcome) {
  outcome = JobOutcome{};
  return RewriteEntries(bytes, settings, [&](std::string& content, const std::string& name) {
    if (!WildMatch(name, job.fileName)) return;
    std::uint16_t newCount = 0;
    LineEdit edit = ApplyCount(content, job, settings, newCount);
    AddLineEdit(outcome, edit, newCount);
  });
}

// Others may go on reading the list meanwhile, but not write it.
CounterUpdateResult ReadListForUpdate(const std::string& listPath, std::string& bytes) {
  constexpr ListReadResults<CounterUpdateResult> kResults{kCounterUpdated, kListNotMoved, kBackupNotOpened};
  return kResults.Of(ReadListForRewrite(listPath, platform::Share::DenyWrite, bytes));
}

bool ReplaceList(const std::string& listPath, const std::string& backupPath, std::string_view newBytes) {
  DosListWriter out;
  if (!out.Begin(listPath)) return false;
  out.Write(newBytes);
  return out.Commit(backupPath);
}

CounterUpdateResult CounterUpdate(const std::string& listPath, const std::string& fileName, const std::string& listType,
                                  std::uint16_t& newCount, std::uint16_t count, const Settings& settings) {
  CounterJob job{fileName, IsDatelistType(listType), count};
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

}  // namespace taly
