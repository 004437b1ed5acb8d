// The messages of a run that ends because the area configuration cannot be
// loaded, as the counting run and the initialisation run word them.
#pragma once

#include <string>

#include "areas/area_database.h"
#include "driver/run_context.h"

namespace taly {

// The runs that load the areas; they word some failures differently.
enum class AreaLoadingRun { kCounting, kInitialisation };

// What the messages of a failure may name.
struct AreaLoadFacts {
  std::string farea;        // the FArea setting (empty when unset)
  std::string ascii;        // the AsciiAreaFile setting (empty when unset)
  std::string damage;       // what is wrong with a damaged farea.dat
  int errorNumber = 0;      // the last platform error after the load
  std::string errorText;    // the system's description of it
  long filesProcessed = 0;  // the run's count, for the end line
};

// The lines of a run that ends on an area-load failure.
struct AreaLoadMessages {
  std::string console;     // for standard error
  std::string logLine;     // for the activity log at kError
  std::string endMessage;  // the activity log's end line
};

// The messages for a LoadAreas result other than kAreasLoaded; a result without
// messages of its own is reported as a damaged farea.dat.
AreaLoadMessages AreaLoadFailure(AreaLoadingRun run, AreaLoadResult result, const AreaLoadFacts& facts);

// Ends the run after a failed load with those messages, naming the run's settings,
// the damage and the last platform error; gives false.
bool EndRunOnAreaLoadFailure(RunContext& run, AreaLoadingRun which, AreaLoadResult result, const std::string& damage);

}  // namespace taly
