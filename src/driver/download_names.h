// The names of the downloaded files confined to the BBS's drives: each one
// resolved as the system it came from would resolve it, a host path taken as
// its drive's path, and a name that reaches outside every drive refused.
#pragma once

#include "driver/run_context.h"
#include "lists/send_tally.h"
#include "lists/sent_days.h"
#include "lists/string_list.h"

namespace taly {

// Gives the download list with every name in its drive's path ("." and ".."
// resolved, a host path under a mapped drive's directory as that drive's path),
// in the list's order; IgnorePath applies to a name so changed. A name that
// climbs above its root, lies on a drive that is not mapped or outside every
// mapped drive is left out, with a console line and a level-4 line naming it
// once; no file is opened for it. The days (when not null) stay with their names.
StringList ConfineDownloadNames(RunContext& run, StringList downloads, SentDays* days);

// ConfineDownloadNames for the names of a tally, in the order they were first
// sent: a refused name and one that IgnorePath takes once confined are dropped,
// a changed one renamed (entries that then meet add up in its runs).
void ConfineTallyNames(RunContext& run, SendTally& tally);

}  // namespace taly
