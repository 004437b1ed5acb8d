// The names one log sends, folded into a tally while the log is scanned: the
// .tic companions and the .tic names left out as DropTicCompanions and
// DropTicNames leave them out of a whole list, so that a busy log's sends need
// no memory of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "config/settings.h"
#include "lists/send_tally.h"
#include "lists/sent_days.h"
#include "lists/string_list.h"

namespace taly {

class LogSendFold {
 public:
  // keepsDays: the tally keeps the days the scan notes.
  LogSendFold(const Settings& settings, bool keepsDays) : settings_(settings), tally_(keepsDays) {}

  // Folds the names on the scan's list (and their days) and takes them off it,
  // all but the last while the name after it may still pair with it.
  void TakeBatch(StringList& list, SentDays* days) { Fold(list, days, false); }
  // Folds the rest once the log was read to its end.
  void Finish(StringList& list, SentDays* days) { Fold(list, days, true); }

  // The log's tally; every name taken (left out or not) stands in the live count.
  SendTally& tally() { return tally_; }

 private:
  void Fold(StringList& list, SentDays* days, bool logEnded);
  bool LeftOut(const StringList& list, std::size_t index, bool tic, bool ticNext);

  const Settings& settings_;
  SendTally tally_;
  bool skipNext_ = false;  // the name before was a kept .tic, with TicFile
  std::vector<std::uint32_t> kept_;  // the places of a batch's names that are added, kept to spare an allocation
};

}  // namespace taly
