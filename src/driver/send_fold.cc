// Folding one log's names as its scan takes them, in the order of the log.
#include "driver/send_fold.h"

#include <string>
#include <string_view>

#include "driver/tic_pairs.h"

namespace taly {

// Whether the name at index travelled with a .tic (IgnoreTic) or is one; the name
// after index is on the list unless index is the log's last.
bool LogSendFold::LeftOut(const StringList& list, std::size_t index) {
  std::string_view name = list.Text(index);
  bool companion = false;
  if (settings_.IgnoreTic && settings_.TicFile) {
    if (skipNext_) {
      skipNext_ = false;
      companion = true;
    } else {
      skipNext_ = HasTicExtension(name);
    }
  } else if (settings_.IgnoreTic) {
    companion = index + 1 < list.size() && HoldsTic(list.Text(index + 1));
  }
  return companion || HoldsTic(name);
}

void LogSendFold::Fold(StringList& list, SentDays* days, bool logEnded) {
  // Without TicFile a name's fate waits for the next one.
  bool holdLast = !logEnded && settings_.IgnoreTic && !settings_.TicFile && !list.empty();
  std::size_t folded = holdLast ? list.size() - 1 : list.size();
  DayWalk walk(days);
  for (std::size_t i = 0; i < folded; ++i) {
    CivilDay day = walk.Known() ? walk.DayOf(i) : 0;
    if (!LeftOut(list, i)) tally_.Add(list.Text(i), day);
  }
  tally_.standIns().Add(static_cast<long>(folded));
  std::string held;
  CivilDay heldDay = 0;
  if (holdLast) {
    held.assign(list.Text(folded));
    if (walk.Known()) heldDay = walk.DayOf(folded);
  }
  list.Clear();
  if (days != nullptr) days->TruncateTo(0);
  if (!holdLast) return;
  list.Append(held);
  if (days != nullptr) days->Note(0, heldDay);
}

}  // namespace taly
