// What a counter job comes to in a list (its result and the raised value), and
// the reading of a whole list for its rewrite.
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

// Reads a whole list for its rewrite; gives kCounterUpdated, kListNotMoved for a
// missing list (or one without room for a backup) or kBackupNotOpened.
CounterUpdateResult ReadListForUpdate(const std::string& listPath, std::string& bytes);

}  // namespace taly
