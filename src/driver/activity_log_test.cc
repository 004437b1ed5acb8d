// Activity log line format and the empty line after each run.
#include "driver/activity_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <string>

#include "platform/clock.h"
#include "support/test_files.h"

namespace taly {
namespace {

std::time_t LocalStamp(int year, int month, int day, int h, int m, int s) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  // A negative value has mktime work out daylight saving time for the date; 0 could move a summer
  // stamp by an hour.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST(ActivityLog, LineFormat) {
  EXPECT_EQ(ActivityLog::FormatLine("TALY Begin, TALY 1.35", RunLog::kBeginEnd, LocalStamp(2026, 3, 5, 9, 7, 3)),
            "+  5 Mar 09:07:03 TALY Begin, TALY 1.35\n");
  EXPECT_EQ(ActivityLog::FormatLine("x", RunLog::kRoutine, LocalStamp(2026, 12, 22, 23, 59, 59)), "  22 Dec 23:59:59 x\n");
  EXPECT_EQ(ActivityLog::FormatLine("x", RunLog::kDebug, LocalStamp(2026, 1, 10, 0, 0, 0)), "? 10 Jan 00:00:00 x\n");
  const char levels[] = " *#+!?";
  for (int level = 0; level <= 5; ++level) {
    EXPECT_EQ(ActivityLog::FormatLine("m", static_cast<RunLog::Level>(level), 0)[0], levels[level]);
  }
}

TEST(ActivityLog, TwoRunsAreSeparatedByOneEmptyLine) {
  taly::testing::TempDriveC dir;
  std::time_t when = LocalStamp(2026, 2, 2, 18, 46, 26);
  platform::SetClockForTesting([when] { return when; });
  for (int run = 0; run < 2; ++run) {
    // The second run flushes each line, so both settings must give the same bytes.
    ActivityLog log(run == 1);
    ASSERT_EQ(log.OpenLog("c:\\taly.log", "TALY Begin, TALY 1.35"), ActivityLog::kLogOpened);
    log.LogLine("TALY Parsing log: c:\\max.log", RunLog::kProgress);
    log.CloseLog("TALY End.");
  }
  platform::SetClockForTesting(nullptr);
  const std::string run =
      "+  2 Feb 18:46:26 TALY Begin, TALY 1.35\n*  2 Feb 18:46:26 TALY Parsing log: c:\\max.log\n"
      "+  2 Feb 18:46:26 TALY End.\n\n";
  EXPECT_EQ(*taly::testing::ReadHostFile(dir / "taly.log"), taly::testing::PlatformText(run + run));
}

// Each line carries the time it is written at, the clock moving on, standing
// still or going back (a clock set back by the system).
TEST(ActivityLog, EveryLineHasItsOwnTime) {
  taly::testing::TempDriveC dir;
  const std::time_t start = LocalStamp(2026, 2, 2, 23, 59, 59);
  // The repeated times reach the cached text. start + 1 crosses midnight, from 2 Feb 23:59:59 to 3
  // Feb 00:00:00, so the day must change with the time.
  const std::time_t times[] = {start, start, start + 1, start + 1, start - 3600, start + 86400};
  std::size_t next = 0;
  // The lambda reads next by reference, so the loop below moves the clock by counting. After the
  // loop next is 6, one past the end, and the min keeps the clock at the last time for the end
  // line.
  platform::SetClockForTesting([&] { return times[std::min(next, std::size(times) - 1)]; });
  ActivityLog log;
  ASSERT_EQ(log.OpenLog("c:\\taly.log", "begin"), ActivityLog::kLogOpened);
  std::string expected = ActivityLog::FormatLine("begin", RunLog::kBeginEnd, times[0]);
  for (next = 1; next < std::size(times); ++next) {
    log.LogLine("line " + std::to_string(next), RunLog::kRoutine);
    expected += ActivityLog::FormatLine("line " + std::to_string(next), RunLog::kRoutine, times[next]);
  }
  log.CloseLog("end");
  platform::SetClockForTesting(nullptr);
  expected += ActivityLog::FormatLine("end", RunLog::kBeginEnd, times[std::size(times) - 1]) + "\n";
  EXPECT_EQ(*taly::testing::ReadHostFile(dir / "taly.log"), taly::testing::PlatformText(expected));
}

TEST(ActivityLog, DebugFlushesEveryLineAndUnopenableFileFails) {
  taly::testing::TempDriveC dir;
  ActivityLog log(true);
  ASSERT_EQ(log.OpenLog("c:\\taly.log", "begin"), ActivityLog::kLogOpened);
  log.LogLine("line", RunLog::kRoutine);
  // The log is still open here, so the line has to be in the file before CloseLog.
  EXPECT_NE(taly::testing::ReadHostFile(dir / "taly.log")->find(taly::testing::PlatformText("line\n")), std::string::npos);
  log.CloseLog("end");
  ActivityLog bad;
  EXPECT_EQ(bad.OpenLog("c:\\missing\\dir\\taly.log", "begin"), ActivityLog::kLogUnopenable);
  bad.LogLine("ignored", RunLog::kRoutine);
  EXPECT_FALSE(bad.IsOpen());
}

}  // namespace
}  // namespace taly
