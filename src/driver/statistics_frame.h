// Reading and writing the statistics file around a run, with the messages for
// every result; shared by the counting run and the initialisation run.
#pragma once

#include <string>

#include "driver/run_context.h"
#include "lists/run_log.h"
#include "stats/stat_table.h"

namespace taly {

// Reads the stat file when Statistics is set. False when the run must end: the
// messages are written, and the activity log is closed with endMessage.
bool ReadStatistics(RunContext& run, StatTable& stats, const std::string& endMessage);

// Names the copy kept of a damaged stat file (damage empty: none was damaged),
// or says why there is none (copy empty; the last error says why).
void ReportDamagedCopy(RunContext& run, const std::string& damage, const std::string& copy, bool copyIsNew);

// Writes the stat file back when Statistics is set, reporting a failure with
// the file and the reason; false when it could not be written.
bool WriteStatistics(RunContext& run, StatTable& stats);

// Writes one kDebug line per bucket of stats, saying how many entries it holds.
void DumpStatBuckets(const StatTable& stats, RunLog& log);

}  // namespace taly
