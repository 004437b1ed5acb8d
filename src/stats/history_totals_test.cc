/*
 * Checks how history lines are summed into periods, and how the bounds of a period are worked out
 * from today's date. A short history is compared with sums done by hand, then a long one is summed
 * both from a file and from memory, and the two results must agree. The totals vector of one call
 * is passed on to the next, so the checks also rely on a call replacing what it finds there.
 */
#include "stats/history_totals.h"

#include <gtest/gtest.h>

#include "stats/download_history.h"
#include "support/test_files.h"

namespace taly {
namespace {

// The parse result is dereferenced unchecked, so text must be a valid date.
CivilDay Day(const char* text) { return *ParseDay(text); }

TEST(HistoryTotals, PeriodsOfTheLastDaysAndTheLastCalendarMonth) {
  // Both ends count: seven days up to the 25th start at 25 - 6 = 19.
  EXPECT_EQ(LastDays(Day("2026-12-25"), 7), (DayRange{Day("2026-12-19"), Day("2026-12-25"), false}));
  EXPECT_EQ(LastDays(Day("2026-12-25"), 1), (DayRange{Day("2026-12-25"), Day("2026-12-25"), false}));
  EXPECT_EQ(LastCalendarMonth(Day("2026-12-25")), (DayRange{Day("2026-11-01"), Day("2026-11-30"), false}));
  // January steps back into December of the year before.
  EXPECT_EQ(LastCalendarMonth(Day("2027-01-01")), (DayRange{Day("2026-12-01"), Day("2026-12-31"), false}));
  // February has no 31st, and in the leap year 2024 it ends on the 29th.
  EXPECT_EQ(LastCalendarMonth(Day("2024-03-31")), (DayRange{Day("2024-02-01"), Day("2024-02-29"), false}));
}

// A small model: each period's sums worked out by hand from the lines.
TEST(HistoryTotals, EachPeriodSumsItsOwnDaysByFile) {
  const std::string history = std::string(kHistoryHeader) +
                              "\n"
                              "2026-10-30\t5\tUtil\tc:\\a.zip\n"
                              "2026-11-02\t2\tUtil\tc:\\a.zip\n"
                              "2026-11-30\t1\tGames\tc:\\b.zip\n"
                              "2026-12-20\t3\tTools\tc:\\a.zip\n"
                              "2026-12-24\t4\tGames\tc:\\b.zip\n"
                              "2026-12-24\t1\tGames\tc:\\b.zip\n";
  const CivilDay today = Day("2026-12-25");
  std::vector<PeriodTotals> totals;
  std::string damage;
  ASSERT_TRUE(SumHistory(history, {kAllDays, LastDays(today, 7), LastCalendarMonth(today)}, totals, damage));
  ASSERT_EQ(totals.size(), 3u);
  // a.zip adds 5 + 2 + 3 = 10 and takes Tools from its latest line; b.zip adds 1 + 4 + 1 = 6.
  EXPECT_EQ(totals[0].files, (std::vector<PeriodFile>{{"c:\\a.zip", "Tools", 10, Day("2026-12-20"), {}},
                                                       {"c:\\b.zip", "Games", 6, Day("2026-12-24"), {}}}));
  EXPECT_EQ(totals[0].downloads, 16u);
  EXPECT_EQ(totals[0].firstDay, Day("2026-10-30"));
  // 19 to 25 December keeps only the last three lines, so b.zip has 4 + 1 = 5.
  EXPECT_EQ(totals[1].files, (std::vector<PeriodFile>{{"c:\\a.zip", "Tools", 3, Day("2026-12-20"), {}},
                                                       {"c:\\b.zip", "Games", 5, Day("2026-12-24"), {}}}));
  EXPECT_EQ(totals[1].firstDay, Day("2026-12-20"));
  // In November a.zip is still in Util, because its Tools line lies outside the period.
  EXPECT_EQ(totals[2].files, (std::vector<PeriodFile>{{"c:\\a.zip", "Util", 2, Day("2026-11-02"), {}},
                                                       {"c:\\b.zip", "Games", 1, Day("2026-11-30"), {}}}));
  EXPECT_EQ(totals[2].downloads, 3u);
  // Thirty days up to 25 December start on 26 November. The line of 2 November falls out, so b.zip
  // now has the first line in the period and comes first.
  DayRange kept = LastDays(today, 30);
  kept.keepDays = true;
  ASSERT_TRUE(SumHistory(history, {kept}, totals, damage));
  ASSERT_EQ(totals[0].files.size(), 2u);
  // The two lines of 24 December merge into one day, 4 + 1 = 5.
  EXPECT_EQ(totals[0].files[0].days,
            (std::map<CivilDay, std::uint64_t>{{Day("2026-11-30"), 1}, {Day("2026-12-24"), 5}}));
  EXPECT_EQ(totals[0].files[1].days, (std::map<CivilDay, std::uint64_t>{{Day("2026-12-20"), 3}}));
  // A range without any line still gets its PeriodTotals, with no files and no first day.
  ASSERT_TRUE(SumHistory(history, {LastDays(Day("2020-01-01"), 30)}, totals, damage));
  EXPECT_TRUE(totals[0].files.empty());
  EXPECT_FALSE(totals[0].firstDay);
  EXPECT_FALSE(SumHistory(history + "bad line\n", {kAllDays}, totals, damage));
  EXPECT_EQ(damage, "line 8: not four fields separated by tabs");
}

// A file of several blocks, lines cut at the blocks' edges, sums as its bytes
// in one piece do, and a damaged line far into it is named by its number.
TEST(HistoryTotals, AFileReadInBlocksSumsAsItsBytesDo) {
  testing::TempDriveC dir;
  std::string history = std::string(kHistoryHeader) + "\r\n";
  for (int i = 0; i < 60000; ++i) {
    // The varying lengths of the numbers keep the lines from being equally long.
    history += FormatDay(Day("2026-01-01") + i % 300) + "\t" + std::to_string(1 + i % 7) + "\tArea " +
               std::to_string(i % 5) + "\tc:\\files\\file" + std::to_string(i % 997) + ".zip\r\n";
  }
  ASSERT_GT(history.size(), std::size_t{2} << 20);
  testing::WriteHostFile(dir / "history.tsv", history);
  const std::vector<DayRange> ranges = {kAllDays, LastDays(Day("2026-06-30"), 30)};
  std::vector<PeriodTotals> fromFile, fromBytes;
  std::string damage;
  ASSERT_EQ(SumHistoryFile("c:\\history.tsv", ranges, fromFile, damage), HistorySum::Summed) << damage;
  ASSERT_TRUE(SumHistory(history, ranges, fromBytes, damage));
  ASSERT_EQ(fromFile.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fromFile[i].files, fromBytes[i].files);
    EXPECT_EQ(fromFile[i].downloads, fromBytes[i].downloads);
    EXPECT_EQ(fromFile[i].firstDay, fromBytes[i].firstDay);
  }
  // 60000 lines run through the 997 names many times over, so every name occurs.
  EXPECT_EQ(fromFile[0].files.size(), 997u);
  testing::WriteHostFile(dir / "history.tsv", history + "2026-13-01\t1\tA\tb.zip\r\n");
  EXPECT_EQ(SumHistoryFile("c:\\history.tsv", ranges, fromFile, damage), HistorySum::Damaged);
  EXPECT_EQ(damage, "line 60002: the day is not a date written YYYY-MM-DD");
  EXPECT_EQ(SumHistoryFile("c:\\none.tsv", ranges, fromFile, damage), HistorySum::Summed);
  EXPECT_EQ(fromFile[0].downloads, 0u);
}

}  // namespace
}  // namespace taly
