// The .tic companions on the download list: a file sent together with its .tic
// description can be left uncounted (IgnoreTic), and .tic names never reach the
// FILES.BBS phase.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "lists/sent_days.h"
#include "lists/string_list.h"

namespace taly {

// Where each log's names end on the download list: the index after the last name
// of each log, in log order. Names past the last end belong to one more log.
using LogEnds = std::vector<std::size_t>;

// Whether name holds ".tic" anywhere, a directory included.
bool HoldsTic(std::string_view name);
// Whether name's extension is ".tic".
bool HasTicExtension(std::string_view name);

// Leaves out every file that travelled with a .tic name: the element after a kept
// .tic name when ticBefore is set, else the element before any name holding ".tic".
// A .tic is only ever paired with a name of its own log. The days of the names
// (when days is not null) follow them.
void DropTicCompanions(StringList& downloads, bool ticBefore, const LogEnds& logEnds, SentDays* days = nullptr);

// Leaves out every name that holds ".tic" anywhere, a directory included, and
// its day with it.
void DropTicNames(StringList& downloads, SentDays* days = nullptr);

}  // namespace taly
