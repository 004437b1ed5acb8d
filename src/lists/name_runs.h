// The runs of equal names on a download list: each name with the number of
// times it stands there in a row, as the counting run tallies them, and, when
// the list's days are known, on which days.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "lists/civil_day.h"
#include "lists/sent_days.h"
#include "lists/string_list.h"

namespace taly {

// How many of a run's names were sent on one day.
struct DayCount {
  CivilDay day = 0;
  std::size_t count = 0;
  bool operator==(const DayCount&) const = default;
};

// A text of a list and how many times it stands there in a row. The view points
// into the list, which must outlive it.
struct NameRun {
  std::string_view name;
  std::size_t count = 0;
  std::vector<DayCount> days;  // by day, adding up to count; empty when the days are not known
};

// Adds count names sent on day to the days of a run, behind its last day or to it.
void AddDayCount(std::vector<DayCount>& days, CivilDay day, std::size_t count);
// Puts the days of a run in order, one count a day.
void SettleDays(std::vector<DayCount>& days);

// The runs of adjacent equal texts, in list order; with days (not null), the
// days of each run's names.
std::vector<NameRun> AdjacentRuns(const StringList& list, const SentDays* days = nullptr);

// The runs the list would have once sorted by its texts in byte order: each
// distinct text once, with the number of times it stands in the list, in byte
// order; with days (not null), the days of each text's names. The list itself
// is not reordered; only its distinct texts are sorted, which costs far less
// than sorting every element of a busy log.
std::vector<NameRun> SortedRuns(const StringList& list, const SentDays* days = nullptr);

}  // namespace taly
