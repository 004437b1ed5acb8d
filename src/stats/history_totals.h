// The download history summed over periods of days: for each period, every file
// downloaded in it with its downloads, area and last day, and the period's
// total, its number of files and the first day it counted.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/civil_day.h"

namespace taly {

// The days from first to last, both included.
struct DayRange {
  CivilDay first = 0;
  CivilDay last = 0;
  bool keepDays = false;  // the files of its period keep their downloads of each day
  bool Holds(CivilDay day) const { return day >= first && day <= last; }
  bool operator==(const DayRange&) const = default;
};

// Every day there is.
inline constexpr DayRange kAllDays{-2147483647, 2147483647, false};

// The last count days up to today.
DayRange LastDays(CivilDay today, int count);

// The calendar month before today's.
DayRange LastCalendarMonth(CivilDay today);

// One file's downloads in a period.
struct PeriodFile {
  std::string name;  // as the history names it
  std::string area;  // of its latest line in the period
  std::uint64_t downloads = 0;
  CivilDay lastDay = 0;  // of its latest line in the period
  std::map<CivilDay, std::uint64_t> days;  // its downloads by day, with DayRange::keepDays only
  bool operator==(const PeriodFile&) const = default;
};

// What a period holds.
struct PeriodTotals {
  std::vector<PeriodFile> files;  // in the order of their first line in the history
  std::uint64_t downloads = 0;
  std::optional<CivilDay> firstDay;  // the earliest day with downloads in the period
};

// Sums the history's lines into one PeriodTotals a range, in the order of the
// ranges, in one pass over the bytes; false with damage set at the first line
// the history cannot read (the totals are then incomplete).
bool SumHistory(std::string_view bytes, const std::vector<DayRange>& ranges, std::vector<PeriodTotals>& totals,
                std::string& damage);

enum class HistorySum {
  Summed,      // a missing file is an empty history
  Unreadable,  // the file cannot be opened or read: the last error says why
  Damaged,     // damage names the first line it cannot read
};

// SumHistory over the file at path, read a block at a time, so that memory
// grows with the files of the periods and not with the history's size.
HistorySum SumHistoryFile(const std::string& path, const std::vector<DayRange>& ranges,
                          std::vector<PeriodTotals>& totals, std::string& damage);

}  // namespace taly
