// The FILES.BBS phase of the counting run: each run of equal names on the
// prepared download list is located, its counter raised by the run's length, and
// its total added to the statistics. Every list is rewritten once, with all the
// downloads that land in it; the messages come in the order of the names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "areas/area_database.h"
#include "areas/file_location.h"
#include "areas/maxfiles_index.h"
#include "counters/list_update.h"
#include "driver/run_context.h"
#include "platform/path_parts.h"
#include "stats/stat_table.h"

namespace taly {

struct DownloadPhase {
  RunContext& run;
  const AreaDatabase& areas;
  const MaxFilesIndex* maxFiles;  // null without MaxFilesIdx
  StatTable* stats;               // null without Statistics

  // Handles every run of adjacent equal names, in list order.
  void ProcessAll(const StringList& downloads);

 private:
  // One run of equal names (or one step of a run longer than a tally holds).
  struct Tally {
    std::string name;
    std::uint16_t count = 0;
    platform::PathParts parts;
    FileLocation location;
    int located = 0;
    RunListUpdates::Slot slot;  // with a list located
  };

  // Locates a name downloaded count times and adds it to its list's jobs.
  Tally Locate(const std::string& name, std::uint16_t count, RunListUpdates& lists);
  // Writes the messages of a tally and adds it to the statistics.
  void Report(const Tally& tally, const JobOutcome& outcome);
};

}  // namespace taly
