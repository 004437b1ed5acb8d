// The platform's files as the journal's disk: reads from an offset, missing told
// apart from unreadable, replacement with a backup, untranslated appends.
#include "journal/journal_disk.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace taly {
namespace {

TEST(PlatformJournalDisk, ReadsReplacesAppendsAndRemovesThePlatformsFiles) {
  testing::TempDriveC dir;
  PlatformJournalDisk disk;
  std::string bytes = "stale";
  std::uint64_t size = 0;
  EXPECT_EQ(disk.ReadFrom("c:\\none", 0, bytes, size), platform::OpenResult::Missing);
  testing::MakeHostDirs(dir / "dir");
  EXPECT_EQ(disk.ReadFrom("c:\\dir", 0, bytes, size), platform::OpenResult::Failed);
  EXPECT_NE(disk.LastErrorText(), "");

  ASSERT_TRUE(disk.Replace("c:\\list.bbs", "old\r\n", "c:\\list.bak"));
  EXPECT_FALSE(testing::HostFileExists(dir / "list.bak")) << "no backup of a file that was not there";
  ASSERT_TRUE(disk.Replace("c:\\list.bbs", "new\r\n", "c:\\list.bak"));
  EXPECT_EQ(testing::ReadHostFile(dir / "list.bak"), "old\r\n");
  EXPECT_EQ(ReadWhole(disk, "c:\\list.bbs", bytes), platform::OpenResult::Ok);
  EXPECT_EQ(bytes, "new\r\n");
  EXPECT_EQ(disk.ReadFrom("c:\\list.bbs", 2, bytes, size), platform::OpenResult::Ok);
  EXPECT_EQ(bytes, "w\r\n");
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(disk.ReadFrom("c:\\list.bbs", 9, bytes, size), platform::OpenResult::Ok);
  EXPECT_EQ(bytes, "");

  ASSERT_TRUE(disk.Append("c:\\up.log", "a\n"));
  ASSERT_TRUE(disk.Append("c:\\up.log", "b\n"));
  EXPECT_EQ(testing::ReadHostFile(dir / "up.log"), "a\nb\n") << "appended as given, on every platform";
  EXPECT_EQ(disk.LastErrorNumber(), 0);

  EXPECT_TRUE(disk.Remove("c:\\up.log"));
  EXPECT_FALSE(testing::HostFileExists(dir / "up.log"));
  EXPECT_TRUE(disk.Remove("c:\\up.log")) << "a file that is gone is removed";
  EXPECT_FALSE(disk.Replace("c:\\dir", "x", ""));
  EXPECT_EQ(testing::HostDirectoryNames(dir.path()), (std::vector<std::string>{"dir", "list.bak", "list.bbs"}));
}

// The journal keeps upload lines as they stand in the file and appends them
// untranslated: a text-mode append, which the upload log gets, must give the same bytes.
TEST(PlatformJournalDisk, UploadLinesAreKeptAsATextModeAppendWritesThem) {
  testing::TempDriveC dir;
  const std::string lines = "02 Feb 18:46:26 UL: A.ZIP (by Bob)\n02 Feb 18:50:00 UL: B.ZIP (by Bob)\n";
  platform::AppendFile text;
  ASSERT_TRUE(text.Open("c:\\text.log", true));
  text.Write(lines);
  text.Close();
  PlatformJournalDisk disk;
  ASSERT_TRUE(disk.Append("c:\\journal.log", platform::TextFileBytes(lines)));
  EXPECT_EQ(testing::ReadHostFile(dir / "journal.log"), testing::ReadHostFile(dir / "text.log"));
}

}  // namespace
}  // namespace taly
