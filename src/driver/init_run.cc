// The initialisation run: the frame around CounterInitAreas, with the statistics
// read before and written after.
#include <string>

#include "areas/area_database.h"
#include "counters/initdlc.h"
#include "driver/run_modes.h"
#include "driver/statistics_frame.h"
#include "lists/text_format.h"
#include "platform/errors.h"

namespace taly {
namespace {

std::string AreasEnd(const RunContext& run) {
  return Format("TALY End. %ld file areas initialized.", run.filesProcessed);
}

// Reports a failure of loading the areas; gives false.
bool ReportLoadFailure(RunContext& run, int result, const std::string& damage, int error) {
  const Settings& s = run.settings;
  std::string processed = Format("TALY End. %ld files processed", run.filesProcessed);
  switch (result) {
    case kAreasNoMemory:
      return EndRun(run, "  Error allocating memory!\n", "TALY Couldn't allocate enough memory", AreasEnd(run));
    case kAreasFareaUnopenable:
      return EndRun(run, ErrorText("  Couldn't open file"),
                    Format("TALY Couldn't open %s, errno=%d", s.FArea.value_or("").c_str(), error), processed);
    case kAreasAsciiUnopenable:
      return EndRun(run, ErrorText("  Couldn't open ascii area file"),
                    Format("TALY Couldn't open %s, rc=%d", s.AsciiAreaFile.value_or("").c_str(), error), processed);
    case kAreasAsciiSyntax:
      return EndRun(run, "  Syntax error in ascii area file\n", "TALY Syntax error in ascii area file", processed);
    case kAreasBadSignature:
      return EndRun(run, "  No valid Maximus 3.x farea.dat file!\n",
                    Format("TALY %s is no valid Maximus 3.x farea.dat file", s.FArea.value_or("").c_str()), processed);
    default:
      return EndRun(run, Format("  Damaged farea.dat file: %s!\n", damage.c_str()),
                    Format("TALY %s is damaged: %s", s.FArea.value_or("").c_str(), damage.c_str()), processed);
  }
}

}  // namespace

int InitialisationRun(RunContext& run) {
  Print("\xfe Initializing all counters\n");
  run.LogLine("TALY Initializing all counters...", ActivityLog::kProgress);
  StatTable stats;
  if (!ReadStatistics(run, stats, AreasEnd(run))) return 1;
  if (run.settings.FArea || run.settings.AsciiAreaFile) {
    Print("\xfe Reading area config\n");
    run.LogLine("TALY Reading area configuration into memory", ActivityLog::kProgress);
  }
  std::string damage;
  int result = CounterInitAreas(run.filesProcessed, run.runArguments, run.settings, run.Log(),
                                run.settings.Statistics ? &stats : nullptr, &damage);
  if (result != 0) {
    ReportLoadFailure(run, result, damage, platform::LastErrorNumber());
    return 1;
  }
  WriteStatistics(run, stats);
  run.Close(AreasEnd(run));
  Print("\xfe Cleaning up, done!\n\n");
  return 0;
}

}  // namespace taly
