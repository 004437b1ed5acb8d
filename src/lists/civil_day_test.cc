/*
 * Checks the calendar arithmetic against a few known day numbers and then against itself, by
 * turning each day of a long range into a date and back. The text forms and the dates without a
 * year are checked through tables of cases, where an empty optional stands for input that must be
 * refused. Expected days are mostly built with DayFromDate, so the later tests rely on the first
 * one holding.
 */
#include "lists/civil_day.h"

#include <gtest/gtest.h>

namespace taly {
namespace {

TEST(CivilDay, DayNumbersRoundTripOverFourCenturies) {
  EXPECT_EQ(DayFromDate({1970, 1, 1}), 0);
  EXPECT_EQ(DayFromDate({1969, 12, 31}), -1);
  // The first day of a 400-year era: 5 * 146097 - 719468 = 11017.
  EXPECT_EQ(DayFromDate({2000, 3, 1}), 11017);
  // The range takes in negative day numbers, the leap year 2000 and the years 1900, 2100 and 2200,
  // which have no 29 Feb.
  for (CivilDay day = DayFromDate({1899, 1, 1}); day < DayFromDate({2300, 1, 1}); ++day) {
    CivilDate date = DateFromDay(day);
    ASSERT_TRUE(IsValidDate(date)) << day;
    ASSERT_EQ(DayFromDate(date), day);
  }
}

TEST(CivilDay, ParsesOnlyValidIsoDates) {
  struct Case {
    const char* text;
    std::optional<CivilDay> day;
  };
  const Case cases[] = {
      {"2026-12-21", DayFromDate({2026, 12, 21})}, {"2024-02-29", DayFromDate({2024, 2, 29})},
      {"2023-02-29", std::nullopt},                {"2026-13-01", std::nullopt},
      {"2026-00-10", std::nullopt},                {"2026-1-01", std::nullopt},
      {"2026/12/21", std::nullopt},                {"2026-12-2x", std::nullopt},
      {"", std::nullopt},                          {"2026-12-210", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDay(c.text), c.day) << c.text;
  EXPECT_EQ(FormatDay(DayFromDate({2026, 1, 5})), "2026-01-05");
  // A year below 1000 is padded to four digits.
  EXPECT_EQ(FormatDay(DayFromDate({999, 12, 31})), "0999-12-31");
}

TEST(CivilDay, LogDatesTakeTheLatestYearNotAfterToday) {
  struct Case {
    CivilDate today;
    int month, day;
    std::optional<CivilDate> expected;
  };
  const Case cases[] = {
      {{2026, 12, 25}, 12, 21, CivilDate{2026, 12, 21}},  // this year
      {{2026, 12, 25}, 12, 25, CivilDate{2026, 12, 25}},  // today itself
      {{2026, 12, 25}, 12, 26, CivilDate{2025, 12, 26}},  // tomorrow is last year's
      {{2027, 1, 1}, 12, 31, CivilDate{2026, 12, 31}},    // New Year: last year's 31 Dec
      {{2027, 1, 1}, 1, 1, CivilDate{2027, 1, 1}},
      {{2026, 3, 1}, 2, 29, CivilDate{2024, 2, 29}},      // the latest leap year's
      {{2028, 2, 29}, 2, 29, CivilDate{2028, 2, 29}},
      {{2026, 6, 1}, 2, 30, std::nullopt},
      {{2026, 6, 1}, 13, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<CivilDay> day = LatestDayNotAfter(c.month, c.day, DayFromDate(c.today));
    // Stops the test on a mismatch, so below a day that is present means c.expected holds a date
    // to dereference.
    ASSERT_EQ(day.has_value(), c.expected.has_value()) << c.month << "/" << c.day;
    if (day) {
      EXPECT_EQ(DateFromDay(*day), *c.expected) << c.month << "/" << c.day;
    }
  }
  EXPECT_EQ(MonthOfAbbreviation("Dec"), 12);
  EXPECT_EQ(MonthOfAbbreviation("Jan"), 1);
  // The match is exact in case and length.
  EXPECT_EQ(MonthOfAbbreviation("dec"), 0);
  EXPECT_EQ(MonthOfAbbreviation("De"), 0);
}

}  // namespace
}  // namespace taly
