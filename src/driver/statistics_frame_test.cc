// The debug dump of the statistics buckets: one line per bucket with its fill.
#include "driver/statistics_frame.h"

#include <gtest/gtest.h>

#include "lists/name_hash.h"
#include "lists/text_format.h"
#include "stats/stat_table_test_support.h"
#include "support/recording_run_log.h"

namespace taly {
namespace {

using testing::RecordedLine;
using testing::RecordingRunLog;

TEST(DumpStatBuckets, OneDebugLinePerBucketWithItsFill) {
  StatTable table;
  std::size_t filled = 0;
  // Tries f0.zip, f1.zip and so on until three names hash to 100. Being different names they make
  // three entries in one bucket, where one name added three times would make a single entry.
  for (int i = 0; filled < 3; ++i) {
    std::string name = Format("c:\\files\\f%d.zip", i);
    if (NameHash(name) != 100) continue;
    AddDownloadsNow(table, name, 1);
    ++filled;
  }
  RecordingRunLog log;
  DumpStatBuckets(table, log);
  std::vector<RecordedLine> expected;
  for (int b = 0; b < StatTable::kBuckets; ++b)
    expected.push_back({RunLog::kDebug, Format("TALY [Debug] Bucket %d is filled with %d elements", b, b == 100 ? 3 : 0)});
  // Compares the whole sequence, so a missing, extra or misplaced line fails as well as a wrong
  // fill.
  EXPECT_EQ(log.lines, expected);
}

}  // namespace
}  // namespace taly
