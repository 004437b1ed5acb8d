// The day of a log line, and a scan that notes the day of every name it appends.
#include "logscan/line_day.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lists/name_runs.h"
#include "logscan/scan_test_support.h"

namespace taly {
namespace {

CivilDay Day(const char* text) { return *ParseDay(text); }

TEST(LineDay, ReadsTheDateBehindTheMark) {
  const CivilDay christmas = Day("2026-12-25");
  struct Case {
    const char* line;
    CivilDay today;
    std::optional<CivilDay> day;
  };
  const Case cases[] = {
      {"= 21 Dec 20:03:10 MAX  DL-Z c:\\files\\a.zip", christmas, Day("2026-12-21")},      // Maximus
      {"+ 21 Dec 21:10:40 [1234] sent: /bbs/a.zip", christmas, Day("2026-12-21")},         // binkd
      {"+ 21 Dec 21:10:02 BINK Sending c:\\files\\a.zip", christmas, Day("2026-12-21")},   // BinkleyTerm
      {"  02 Feb 18:46:27 BINK Sent C:\\FILES\\B.ZIP", christmas, Day("2026-02-02")},
      {"+  2 Feb 18:46:27 BINK Sent b.zip", christmas, Day("2026-02-02")},
      {"+ 2 Feb 18:46:27 BINK Sent b.zip", christmas, Day("2026-02-02")},
      {"+ 26 Dec 18:46:27 BINK Sent b.zip", christmas, Day("2025-12-26")},  // after today: last year's
      {"= 31 Dec 23:59:59 MAX  DL-Z a.zip", Day("2027-01-01"), Day("2026-12-31")},  // read at New Year
      {"= 01 Jan 00:00:01 MAX  DL-Z a.zip", Day("2027-01-01"), Day("2027-01-01")},
      {"= 29 Feb 10:00:00 MAX  DL-Z a.zip", christmas, Day("2024-02-29")},
      {"= 30 Feb 10:00:00 MAX  DL-Z a.zip", christmas, std::nullopt},
      {"= 21 Dez 20:03:10 MAX  DL-Z a.zip", christmas, std::nullopt},
      {"= 21 Dec 2003:10 MAX  DL-Z a.zip", christmas, std::nullopt},
      {"=21 Dec 20:03:10 MAX  DL-Z a.zip", christmas, std::nullopt},
      {"DL-Z a.zip", christmas, std::nullopt},
      {"= 21", christmas, std::nullopt},
      {"", christmas, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LineDay(c.line, c.today), c.day) << c.line;
}

// The date text is what the scan keys its last day by: the same for every line
// of one day, whatever its mark and time, and nothing where LineDay reads no date.
TEST(LineDay, DateTextIsTheDayAndMonthBetweenMarkAndTime) {
  const std::pair<const char*, const char*> cases[] = {
      {"= 21 Dec 20:03:10 MAX  DL-Z a.zip", " 21 Dec"},
      {"+ 21 Dec 23:59:59 [1234] sent: a.zip", " 21 Dec"},
      {"+  2 Feb 18:46:27 BINK Sent b.zip", "  2 Feb"},
      {"+ 2 Feb 18:46:27 BINK Sent b.zip", " 2 Feb"},
      {"= 21 Dez 20:03:10 MAX  DL-Z a.zip", " 21 Dez"},  // LineDay refuses the month itself
      {"= 21 Dec 2003:10 MAX  DL-Z a.zip", ""},
      {"=21 Dec 20:03:10 MAX  DL-Z a.zip", ""},
      {"DL-Z a.zip", ""},
      {"", ""},
  };
  for (const auto& [line, text] : cases) EXPECT_EQ(DateTextOf(line), text) << line;
}

class DatedScanTest : public ::testing::Test {
 protected:
  DatedScanTest() {
    h.days = &days;
    h.today = Day("2027-01-01");
  }

  // The days of the names, element by element.
  std::vector<std::string> DaysOfNames() const {
    std::vector<std::string> out;
    for (const NameRun& run : AdjacentRuns(h.downloads, &days)) {
      for (const DayCount& day : run.days) {
        for (std::size_t i = 0; i < day.count; ++i) out.push_back(std::string(run.name) + " " + FormatDay(day.day));
      }
    }
    return out;
  }

  testing::ScanHarness h;
  SentDays days;
};

TEST_F(DatedScanTest, EveryNameGetsTheDayOfItsLineOrTheRunsDay) {
  const std::string log =
      "= 30 Dec 20:03:10 MAX  DL-Z c:\\files\\a.zip\n"
      "+ 31 Dec 21:10:40 [1234] sent: c:\\files\\b.zip\n"
      "+ 31 Dec 23:59:02 BINK Sent c:\\files\\c.zip\n"
      "no date here DL-Z c:\\files\\d.zip\n"
      "= 01 Jan 00:00:01 MAX  DL-Z c:\\files\\e.zip\n";
  h.settings.MailerString = StringList();
  for (const char* text : {"sent:", "Sent", "DL-"}) h.settings.MailerString.Append(text);
  h.Write("bbs.log", log);
  for (bool lineByLine : {false, true}) {
    h.downloads.Clear();
    days = SentDays();
    ScanTuning tuning;
    tuning.lineByLine = lineByLine;
    ASSERT_EQ(h.ScanOnly("c:\\bbs.log", tuning).scan, testing::Counted(5));
    EXPECT_EQ(DaysOfNames(), (std::vector<std::string>{"c:\\files\\a.zip 2026-12-30", "c:\\files\\b.zip 2026-12-31",
                                                       "c:\\files\\c.zip 2026-12-31", "c:\\files\\d.zip 2027-01-01",
                                                       "c:\\files\\e.zip 2027-01-01"}))
        << lineByLine;
  }
}

// A log left unread for long: its lines carry no year, so each takes the latest
// year in which its day is not after the run's.
TEST_F(DatedScanTest, AnOldLogTakesTheLatestYearOfEachDay) {
  h.today = Day("2026-06-15");
  h.Write("bbs.log", "= 10 Nov 10:00:00 MAX  DL-Z a.zip\n= 02 Mar 10:00:00 MAX  DL-Z a.zip\n"
                     "= 20 Jun 10:00:00 MAX  DL-Z a.zip\n");
  ASSERT_EQ(h.ScanOnly().scan, testing::Counted(3));
  std::vector<NameRun> runs = SortedRuns(h.downloads, &days);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].count, 3u);
  EXPECT_EQ(runs[0].days, (std::vector<DayCount>{{Day("2025-06-20"), 1}, {Day("2025-11-10"), 1},
                                                 {Day("2026-03-02"), 1}}));
}

}  // namespace
}  // namespace taly
