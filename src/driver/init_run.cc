// The initialisation run: the frame around CounterInitAreas, with the statistics
// read before and written after.
#include <string>

#include "areas/area_database.h"
#include "counters/initdlc.h"
#include "driver/run_commit.h"
#include "driver/run_modes.h"
#include "driver/statistics_frame.h"
#include "lists/text_format.h"
#include "platform/errors.h"

namespace taly {
namespace {

std::string AreasEnd(const RunContext& run) {
  return Format("TALY End. %ld file areas initialized.", run.filesProcessed);
}

int EndFatally(RunContext& run, const std::string& logLine, const std::string& endMessage) {
  run.LogLine(logLine, ActivityLog::kError);
  run.Close(endMessage);
  return 1;
}

// Reports a failure of loading the areas and gives the exit code.
int ReportLoadFailure(RunContext& run, int result, const std::string& damage, int error) {
  const Settings& s = run.settings;
  std::string processed = Format("TALY End. %ld files processed", run.filesProcessed);
  switch (result) {
    case kAreasNoMemory:
      Print("  Error allocating memory!\n");
      return EndFatally(run, "TALY Couldn't allocate enough memory", AreasEnd(run));
    case kAreasFareaUnopenable:
      ErrorReport("  Couldn't open file");
      return EndFatally(run, Format("TALY Couldn't open %s, errno=%d", s.FArea.value_or("").c_str(), error), processed);
    case kAreasAsciiUnopenable:
      ErrorReport("  Couldn't open ascii area file");
      return EndFatally(run, Format("TALY Couldn't open %s, rc=%d", s.AsciiAreaFile.value_or("").c_str(), error),
                        processed);
    case kAreasAsciiSyntax:
      Print("  Syntax error in ascii area file\n");
      return EndFatally(run, "TALY Syntax error in ascii area file", processed);
    case kAreasBadSignature:
      Print("  No valid Maximus 3.x farea.dat file!\n");
      return EndFatally(run, Format("TALY %s is no valid Maximus 3.x farea.dat file", s.FArea.value_or("").c_str()),
                        processed);
    default: {
      Print(Format("  Damaged farea.dat file: %s!\n", damage.c_str()));
      return EndFatally(run, Format("TALY %s is damaged: %s", s.FArea.value_or("").c_str(), damage.c_str()), processed);
    }
  }
}

}  // namespace

// An interrupted counting run is finished first; what it leaves pending waits
// for the next counting run.
int InitialisationRun(RunContext& run) {
  RunCommit commit(run);
  if (!commit.FinishInterruptedRun(AreasEnd(run))) return 1;
  Print("\xfe Initializing all counters\n");
  run.LogLine("TALY Initializing all counters...", ActivityLog::kProgress);
  if (run.settings.Statistics) commit.RemoveLeftoversBeside(*run.settings.Statistics);
  StatTable stats;
  if (!ReadStatistics(run, stats, AreasEnd(run))) return 1;
  if (run.settings.FArea || run.settings.AsciiAreaFile) {
    Print("\xfe Reading area config\n");
    run.LogLine("TALY Reading area configuration into memory", ActivityLog::kProgress);
  }
  std::string damage;
  int result = CounterInitAreas(run.filesProcessed, run.runArguments, run.settings, run.Log(),
                                run.settings.Statistics ? &stats : nullptr, &damage);
  if (result != 0) return ReportLoadFailure(run, result, damage, platform::LastErrorNumber());
  WriteStatistics(run, stats);
  commit.ReportPending();
  run.Close(AreasEnd(run));
  Print("\xfe Cleaning up, done!\n\n");
  return 0;
}

}  // namespace taly
