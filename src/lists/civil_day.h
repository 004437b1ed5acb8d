// Days of the proleptic Gregorian calendar as numbers (days since 1970-01-01),
// with their ISO form (YYYY-MM-DD) and the day a log line names without a year.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace taly {

// A day as the number of days since 1970-01-01 (negative before it).
using CivilDay = std::int32_t;

// A day's calendar fields; month 1..12, day 1..31.
struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  bool operator==(const CivilDate&) const = default;
};

// The day number of a date; the date must be valid (IsValidDate).
CivilDay DayFromDate(const CivilDate& date);

// The date of a day number.
CivilDate DateFromDay(CivilDay day);

// Whether the year has that month and the month that day.
bool IsValidDate(const CivilDate& date);

// The day as "YYYY-MM-DD" (years 0..9999).
std::string FormatDay(CivilDay day);

// Appends FormatDay(day) to out.
void AppendDay(std::string& out, CivilDay day);

// Reads exactly "YYYY-MM-DD" of a valid date.
std::optional<CivilDay> ParseDay(std::string_view text);

// The month of an English three-letter abbreviation ("Jan".."Dec", case as
// written in logs: first letter capital), 1..12, or 0.
int MonthOfAbbreviation(std::string_view text);

// The day of a day of the month and a month without a year: the latest such day
// that is not after today (a 31 Dec read on 1 Jan is last year's; 29 Feb is
// the latest leap year's). Nothing when no year has that date.
std::optional<CivilDay> LatestDayNotAfter(int month, int dayOfMonth, CivilDay today);

}  // namespace taly
