// Conversions between day numbers and calendar dates, and their text forms.
#include "lists/civil_day.h"

#include <array>

#include "lists/text_format.h"

namespace taly {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1..12, as it indexes the table.
int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// The value of a run of decimal digits, or -1 when one is not a digit.
int DigitsValue(std::string_view text) {
  int value = 0;
  for (char c : text) {
    int digit = Digit(c);
    if (digit < 0) return -1;
    value = value * 10 + digit;
  }
  return value;
}

// Fills from the right, so short values get leading zeros and digits beyond width are dropped;
// value must not be negative, nor width above 8.
void AppendDigits(std::string& out, int value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

// The days-from-civil algorithm over 400-year eras, with March as the first month.
CivilDay DayFromDate(const CivilDate& date) {
  // January and February count with the year before, which puts a leap day at the year's end,
  // where it shifts no later month.
  int year = date.month <= 2 ? date.year - 1 : date.year;
  // Rounds down for negative years too: year -1 gives era -1 and yearOfEra 399.
  int era = (year >= 0 ? year : year - 399) / 400;
  int yearOfEra = year - era * 400;
  int monthFromMarch = date.month > 2 ? date.month - 3 : date.month + 9;
  // The fraction gives the days before the month: 31 for April (155 / 5), 61 for May (308 / 5).
  int dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
  int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days, and 719468 is the count from 1 March of year 0 to 1970-01-01.
  return era * 146097 + dayOfEra - 719468;
}

CivilDate DateFromDay(CivilDay day) {
  int shifted = day + 719468;
  int era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  int dayOfEra = shifted - era * 146097;
  // Leap days are taken out before dividing by 365; the era's last day, 146096, becomes 146096 -
  // 100 + 4 - 1 = 145999, so year 399 and not 400.
  int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int monthFromMarch = (5 * dayOfYear + 2) / 153;
  CivilDate date;
  date.day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  date.month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

bool IsValidDate(const CivilDate& date) {
  // The month is tested first because DaysInMonth can't take one outside 1..12.
  return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

std::string FormatDay(CivilDay day) {
  std::string text;
  AppendDay(text, day);
  return text;
}

void AppendDay(std::string& out, CivilDay day) {
  CivilDate date = DateFromDay(day);
  AppendDigits(out, date.year, 4);
  out.push_back('-');
  AppendDigits(out, date.month, 2);
  out.push_back('-');
  AppendDigits(out, date.day, 2);
}

std::optional<CivilDay> ParseDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  CivilDate date{DigitsValue(text.substr(0, 4)), DigitsValue(text.substr(5, 2)), DigitsValue(text.substr(8, 2))};
  // A part with a non-digit is -1; IsValidDate refuses that as month or day but accepts any year,
  // hence the separate test.
  if (date.year < 0 || !IsValidDate(date)) return std::nullopt;
  return DayFromDate(date);
}

int MonthOfAbbreviation(std::string_view text) {
  for (int month = 1; month <= 12; ++month) {
    if (text == MonthAbbreviation(month)) return month;
  }
  return 0;
}

std::optional<CivilDay> LatestDayNotAfter(int month, int dayOfMonth, CivilDay today) {
  if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31) return std::nullopt;
  int year = DateFromDay(today).year;
  // 29 Feb comes back within eight years (1896 to 1904 is the longest gap).
  for (int back = 0; back <= 8; ++back) {
    CivilDate date{year - back, month, dayOfMonth};
    // DayFromDate runs only on valid dates. For 31 Dec with today 2027-01-01, back 0 lies after
    // today and back 1 gives 2026-12-31.
    if (IsValidDate(date) && DayFromDate(date) <= today) return DayFromDate(date);
  }
  return std::nullopt;
}

}  // namespace taly
