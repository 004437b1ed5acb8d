// The FILES.BBS phase of the counting run: each run of equal names on the
// prepared download list is located, its counter raised by the run's length, and
// its total added to the statistics.
#pragma once

#include <cstdint>
#include <string>

#include "areas/area_database.h"
#include "areas/maxfiles_index.h"
#include "driver/run_context.h"
#include "stats/stat_table.h"

namespace taly {

struct DownloadPhase {
  RunContext& run;
  const AreaDatabase& areas;
  const MaxFilesIndex* maxFiles;  // null without MaxFilesIdx
  StatTable* stats;               // null without Statistics

  // Handles every run of adjacent equal names, in list order.
  void ProcessAll(const StringList& downloads);
  // Handles one name downloaded count times.
  void ProcessFile(const std::string& name, std::uint16_t count);
};

}  // namespace taly
