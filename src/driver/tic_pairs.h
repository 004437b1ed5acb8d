// The .tic companions on the download list: a file sent together with its .tic
// description can be left uncounted (IgnoreTic), and .tic names never reach the
// FILES.BBS phase.
#pragma once

#include "lists/string_list.h"

namespace taly {

// Leaves out every file that travelled with a .tic name: the element after a kept
// .tic name when ticBefore is set, else the element before any name holding ".tic".
void DropTicCompanions(StringList& downloads, bool ticBefore);

// Leaves out every name that holds ".tic" anywhere, a directory included.
void DropTicNames(StringList& downloads);

}  // namespace taly
