// The three run modes; each gives the exit code of the process.
#pragma once

#include "driver/run_context.h"

namespace taly {

// The default run: logs scanned, counters raised, statistics written.
int CountingRun(RunContext& run);

// /i: counter fields put into every entry of the chosen areas.
int InitialisationRun(RunContext& run);

// /s: the Top Files report.
int ReportRun(RunContext& run);

}  // namespace taly
