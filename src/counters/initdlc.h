// The initialisation run's work on the areas: every entry of the chosen areas'
// lists gets a counter field in the configured style, width and column.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "driver/activity_log.h"
#include "stats/stat_table.h"

namespace taly {

enum InitListResult : int { kInitDone = 0, kInitListNotMoved = 3, kInitBackupNotOpened = 4, kInitListNotCreated = 5 };

// Loads the areas in list form and rewrites the list of every area whose name
// matches one of the patterns (args from the second one on). Gives 0 or the
// failure code of LoadAreas; areaCount counts the lists rewritten. stats is null
// when no statistics file is configured; log is null without an activity log.
int CounterInitAreas(long& areaCount, const std::vector<std::string>& args, const Settings& settings,
                     ActivityLog* log, StatTable* stats);

// Rewrites one list; gives an InitListResult.
int CounterInitList(const std::string& listPath, const std::string& downloadDir, bool isDatelist,
                    const Settings& settings, StatTable* stats);

}  // namespace taly
