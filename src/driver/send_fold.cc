// Folding one log's names as its scan takes them, in the order of the log.
#include "driver/send_fold.h"

#include <string>
#include <string_view>

#include "driver/tic_pairs.h"

namespace taly {

// Whether the name at index travelled with a .tic (IgnoreTic) or is one; tic
// and ticNext tell whether it and the name after it hold ".tic" (false behind
// the list's last name, which is the log's last unless held back).
bool LogSendFold::LeftOut(const StringList& list, std::size_t index, bool tic, bool ticNext) {
  bool companion = false;
  if (settings_.IgnoreTic && settings_.TicFile) {
    if (skipNext_) {
      skipNext_ = false;
      companion = true;
    } else {
      skipNext_ = tic && HasTicExtension(list.Text(index));
    }
  } else if (settings_.IgnoreTic) {
    companion = ticNext;
  }
  return companion || tic;
}

void LogSendFold::Fold(StringList& list, SentDays* days, bool logEnded) {
  // Without TicFile a name's fate waits for the next one.
  bool holdLast = !logEnded && settings_.IgnoreTic && !settings_.TicFile && !list.empty();
  std::size_t folded = holdLast ? list.size() - 1 : list.size();
  DayWalk walk(days);
  // Each name is asked once whether it holds ".tic": its answer serves the name
  // before it too.
  bool tic = folded > 0 && HoldsTic(list.Text(0));
  kept_.clear();
  for (std::size_t i = 0; i < folded; ++i) {
    bool ticNext = i + 1 < list.size() && HoldsTic(list.Text(i + 1));
    if (!LeftOut(list, i, tic, ticNext)) kept_.push_back(static_cast<std::uint32_t>(i));
    tic = ticNext;
  }
  tally_.AddEach(
      kept_.size(), [&](std::size_t k) { return list.Text(kept_[k]); },
      [&](std::size_t k) { return walk.Known() ? walk.DayOf(kept_[k]) : 0; });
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
