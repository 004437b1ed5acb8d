// The initialisation run's work on the areas: every entry of the chosen areas'
// lists gets a counter field in the configured style, width and column.
#pragma once

#include <string>
#include <vector>

#include "areas/area_database.h"
#include "config/settings.h"
#include "counters/list_text.h"
#include "lists/run_log.h"
#include "lists/string_list.h"
#include "stats/stat_table.h"

namespace taly {

// A counter an initialisation run seeded, with the area of its list, for the
// download history.
struct AreaSeed {
  std::string area;
  std::string name;  // lower case, as the statistics name the file
  std::uint16_t value = 0;
};

enum InitListResult : int { kInitDone = 0, kInitListNotMoved = 3, kInitBackupNotOpened = 4, kInitListNotCreated = 5 };

// Loads the areas in list form and rewrites the list of every area whose name
// matches one of the patterns (args from the second one on). Gives kAreasLoaded
// or the failure of LoadAreas; areaCount counts the lists rewritten. stats is null
// when no statistics file is configured; log is null without an activity log.
// With damageDescription, kAreasFareaDamaged says there where; areasSkipped,
// when given, counts the chosen areas whose lists could not be rewritten. With
// seeded (not null), every counter of a list put in place is added to it.
AreaLoadResult CounterInitAreas(long& areaCount, const std::vector<std::string>& args, const Settings& settings,
                                RunLog* log, StatTable* stats, std::string* damageDescription = nullptr,
                                long* areasSkipped = nullptr, std::vector<AreaSeed>* seeded = nullptr);

// Rewrites one list; gives an InitListResult. The list is replaced only by a
// complete new copy (the old one kept as .bak); on any failure it is untouched and
// stats is left as it was. With seeded (not null), the list's counters are added
// to it under the area's name once the list is in place.
InitListResult CounterInitList(const std::string& listPath, const std::string& downloadDir, bool isDatelist,
                               const Settings& settings, StatTable* stats, std::vector<AreaSeed>* seeded = nullptr,
                               const std::string& areaName = std::string());

// Writes an entry block to the new list, sorted as SortBy and SortOrder say (by
// line, or by the date of each entry's file in downloadDir), and gives back an
// empty block.
StringList CounterFlushBlock(StringList block, DosListWriter& newList, const std::string& downloadDir,
                             const Settings& settings);

}  // namespace taly
