// What a counter job comes to in a list, and the reading of a list for its rewrite.
#include "counters/counter_update.h"

#include "counters/list_text.h"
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

// Others may go on reading the list meanwhile, but not write it.
CounterUpdateResult ReadListForUpdate(const std::string& listPath, std::string& bytes) {
  constexpr ListReadResults<CounterUpdateResult> kResults{kCounterUpdated, kListNotMoved, kBackupNotOpened};
  return kResults.Of(ReadListForRewrite(listPath, platform::Share::DenyWrite, bytes));
}

}  // namespace taly
