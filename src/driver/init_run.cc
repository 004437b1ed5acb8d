// The initialisation run: the frame around CounterInitAreas, with the statistics
// read before and written after.
#include <string>
#include <vector>

#include "counters/initdlc.h"
#include "driver/area_load_messages.h"
#include "driver/run_commit.h"
#include "driver/run_modes.h"
#include "driver/statistics_frame.h"
#include "lists/text_format.h"
#include "platform/clock.h"

namespace taly {
namespace {

std::string AreasEnd(const RunContext& run) {
  return Format("TALY End. %ld file areas initialized.", run.filesProcessed);
}

// Rewrites the lists of the chosen areas; false when the areas cannot be loaded
// (the run is ended then).
bool InitialiseAreas(RunContext& run, StatTable& stats, std::vector<AreaSeed>* seeded) {
  if (run.settings.FArea || run.settings.AsciiAreaFile) {
    Print("\xfe Reading area config\n");
    run.LogLine("TALY Reading area configuration into memory", ActivityLog::kProgress);
  }
  std::string damage;
  long skipped = 0;
  AreaLoadResult result = CounterInitAreas(run.filesProcessed, run.runArguments, run.settings, run.Log(),
                                           run.settings.Statistics ? &stats : nullptr, &damage, &skipped, seeded);
  if (skipped > 0) run.trouble.skippedList = true;
  return result == kAreasLoaded || EndRunOnAreaLoadFailure(run, AreaLoadingRun::kInitialisation, result, damage);
}

}  // namespace

// An interrupted counting run is finished first; what it leaves pending waits
// for the next counting run. With a history, the counters seeded go into it
// through the journal once the lists are in place.
int InitialisationRun(RunContext& run) {
  RunCommit commit(run);
  if (!commit.FinishInterruptedRun(AreasEnd(run))) return 1;
  Print("\xfe Initializing all counters\n");
  run.LogLine("TALY Initializing all counters...", ActivityLog::kProgress);
  if (run.settings.Statistics) commit.RemoveLeftoversBeside(*run.settings.Statistics);
  StatTable stats;
  if (!ReadStatistics(run, stats, AreasEnd(run))) return 1;
  // A run that cannot make the mark goes on: should it be killed, its temporary
  // lists wait for the next initialisation run.
  bool marked = commit.MarkInitialisationAtWork();
  std::vector<AreaSeed> seeds;
  bool initialised = InitialiseAreas(run, stats, run.settings.History ? &seeds : nullptr);
  if (marked) commit.ClearInitialisationMark();
  if (!initialised) return 1;
  // The lists are rewritten, but their counters did not reach the statistics
  // (or the history): a failure, not a success.
  bool written = WriteStatistics(run, stats);
  bool seeded = commit.RecordSeeds(seeds, Today());
  commit.ReportPending();
  run.Close(AreasEnd(run));
  Print("\xfe Cleaning up, done!\n\n");
  return written && seeded ? 0 : 1;
}

}  // namespace taly
