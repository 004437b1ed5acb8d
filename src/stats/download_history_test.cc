#include "stats/download_history.h"

#include <gtest/gtest.h>

namespace taly {
namespace {

// The result of ParseDay is dereferenced unchecked, so text must be a real date.
CivilDay Day(const char* text) { return *ParseDay(text); }

std::string History(std::string_view lines) { return std::string(kHistoryHeader) + "\n" + std::string(lines); }

TEST(DownloadHistory, ReadsEveryLineAndNamesTheFirstBadOne) {
  struct Case {
    std::string bytes;
    int records;
    // Empty when the whole text must be accepted.
    const char* damage;
  };
  // The accepted cases include a last line without a line feed, an empty area, empty lines, and
  // line ends with one or two CRs. Among the refused, 2026-02-30 is well formed but no day of the
  // calendar, and the count of twenty nines is a number but passes 64 bits.
  const Case cases[] = {
      {"", 0, ""},
      {History(""), 0, ""},
      {History("2026-12-21\t3\tUtilities\tpkzip.exe\n2026-12-22\t1\t\tnews.txt"), 2, ""},
      {History("2026-12-21\t3\tUtil\ta.zip\r\n\r\n\n2026-12-21\t1\tUtil\tb.zip\r\r\n"), 2, ""},
      {"\xEF\xBB\xBF" + History("2026-12-21\t3\tUtil\ta.zip\n"), 1, ""},
      {"day,count,area,name\n", 0, "line 1: the first line is not the history's header"},
      {"2026-12-21\t3\tUtil\ta.zip\n", 0, "line 1: the first line is not the history's header"},
      {History("2026-12-21\t3\tUtil\ta.zip\n2026-12-21 3 Util b.zip\n"), 1,
       "line 3: not four fields separated by tabs"},
      {History("2026-12-21\t3\tUtil\ta.zip\textra\n"), 0, "line 2: not four fields separated by tabs"},
      {History("21.12.2026\t3\tUtil\ta.zip\n"), 0, "line 2: the day is not a date written YYYY-MM-DD"},
      {History("2026-02-30\t3\tUtil\ta.zip\n"), 0, "line 2: the day is not a date written YYYY-MM-DD"},
      {History("2026-12-21\t-3\tUtil\ta.zip\n"), 0, "line 2: the count is not a number"},
      {History("2026-12-21\t\tUtil\ta.zip\n"), 0, "line 2: the count is not a number"},
      {History("2026-12-21\t99999999999999999999\tUtil\ta.zip\n"), 0, "line 2: the count is not a number"},
      {History("2026-12-21\t3\tUtil\t\n"), 0, "line 2: the name is empty"},
  };
  for (const Case& c : cases) {
    HistoryCursor cursor(c.bytes);
    HistoryRecord record;
    int records = 0;
    while (cursor.Next(record)) ++records;
    EXPECT_EQ(records, c.records) << c.bytes;
    EXPECT_EQ(cursor.Damage(), c.damage) << c.bytes;
    std::string damage;
    // CheckHistory must accept exactly the cases for which no damage is expected.
    EXPECT_EQ(CheckHistory(c.bytes, damage), std::string(c.damage).empty());
  }
}

TEST(DownloadHistory, RecordsGiveTheFieldsOfTheirLine) {
  std::string bytes = History("2026-12-21\t12\tUtilities & Tools\tpkzip204.exe\n");
  HistoryCursor cursor(bytes);
  HistoryRecord record;
  ASSERT_TRUE(cursor.Next(record));
  EXPECT_EQ(record.day, Day("2026-12-21"));
  EXPECT_EQ(record.count, 12u);
  EXPECT_EQ(record.area, "Utilities & Tools");
  EXPECT_EQ(record.name, "pkzip204.exe");
  // The end of the bytes also gives false; only Damaged tells it from a bad line.
  EXPECT_FALSE(cursor.Next(record));
  EXPECT_FALSE(cursor.Damaged());
}

TEST(DownloadHistory, MergeAddsOneLineADayAreaAndName) {
  struct Case {
    const char* what;
    std::string current;
    std::vector<HistoryEntry> additions;
    std::string expected;
  };
  // In the first case the two sends of b.zip in Util add up to 2 + 3 = 5, and Games sorts before
  // Util within the day. In the second the CR of the kept line goes, since that line is copied
  // with a plain line feed.
  const Case cases[] = {
      {"no file yet, repeated sends merged",
       "",
       {{Day("2026-12-21"), "Util", "b.zip", 2}, {Day("2026-12-20"), "Util", "a.zip", 1},
        {Day("2026-12-21"), "Util", "b.zip", 3}, {Day("2026-12-21"), "Games", "b.zip", 1}},
       History("2026-12-20\t1\tUtil\ta.zip\n2026-12-21\t1\tGames\tb.zip\n2026-12-21\t5\tUtil\tb.zip\n")},
      {"older days kept as they stand, the last day merged",
       History("2026-12-01\t7\tUtil\tz.zip\r\n2026-12-20\t4\tUtil\tb.zip\n"),
       {{Day("2026-12-20"), "Util", "b.zip", 1}, {Day("2026-12-21"), "Util", "a.zip", 1}},
       History("2026-12-01\t7\tUtil\tz.zip\n2026-12-20\t5\tUtil\tb.zip\n2026-12-21\t1\tUtil\ta.zip\n")},
      {"lines out of order behind the first day merged too",
       History("2026-12-21\t1\tUtil\ta.zip\n2026-12-01\t2\tUtil\ta.zip\n2026-12-21\t1\tUtil\ta.zip\n"),
       {{Day("2026-12-10"), "Util", "a.zip", 1}},
       History("2026-12-01\t2\tUtil\ta.zip\n2026-12-10\t1\tUtil\ta.zip\n2026-12-21\t2\tUtil\ta.zip\n")},
      {"tabs and line ends in texts, empty names and zero counts",
       History(""),
       {{Day("2026-12-21"), "My\tArea", "a\nb.zip", 1}, {Day("2026-12-21"), "Util", "", 4},
        {Day("2026-12-21"), "Util", "c.zip", 0}},
       History("2026-12-21\t1\tMy_Area\ta_b.zip\n")},
      {"nothing to add",
       History("2026-12-21\t1\tUtil\ta.zip\n"),
       {},
       History("2026-12-21\t1\tUtil\ta.zip\n")},
  };
  for (const Case& c : cases) {
    std::string out, damage;
    ASSERT_TRUE(MergeIntoHistory(c.current, c.additions, out, damage)) << c.what << ": " << damage;
    EXPECT_EQ(out, c.expected) << c.what;
    std::string again;
    // Merging nothing into the result takes the path that keeps the lines verbatim, so header,
    // order and line ends must all be as the merge writes them.
    ASSERT_TRUE(MergeIntoHistory(out, {}, again, damage));
    EXPECT_EQ(again, out) << c.what << ": a merged history reads back as it was written";
  }
}

TEST(DownloadHistory, MergeRefusesADamagedFileAndAnOverflow) {
  // The starting text shows whether a refused merge wrote to its output.
  std::string out = "untouched", damage;
  // The history is a temporary string here, so this calls the overload that takes the bytes over.
  EXPECT_FALSE(MergeIntoHistory(History("2026-12-21\tx\tUtil\ta.zip\n"), {{Day("2026-12-22"), "U", "b", 1}}, out,
                                damage));
  EXPECT_EQ(damage, "line 2: the count is not a number");
  EXPECT_EQ(out, "untouched");
  // 18446744073709551615 is the largest 64-bit count: it reads without damage, and the refusal
  // comes from adding 1 to it.
  EXPECT_FALSE(MergeIntoHistory(History("2026-12-21\t18446744073709551615\tUtil\ta.zip\n"),
                                {{Day("2026-12-21"), "Util", "a.zip", 1}}, out, damage));
  EXPECT_EQ(damage, "a count of a.zip passes 64 bits");
}

}  // namespace
}  // namespace taly
