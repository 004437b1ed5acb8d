// Removal of the temporary files that killed runs left: only this program's
// temporary names for the target named and its backup, only of processes that
// have ended, only in the target's own directory.
#include "platform/replacement_leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/replacement_file.h"
#include "platform/replacement_names.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::HostDirectoryNames;
using taly::testing::MakeHostDirs;
using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

// A process number that no running process has.
constexpr unsigned long kEnded = 999999996;

TEST(ReplacementLeftovers, OnlyTemporaryFilesOfEndedProcessesAreRemoved) {
  struct Entry {
    std::string name;
    bool leftover;
  };
  const std::string ended = std::to_string(kEnded);
  const std::vector<Entry> entries = {
      {".FILES.BBS.taly-" + ended + "-a8Zk3q", true},
      {".files.bbs.taly-" + ended + "-Zz9", true},        // any case of the target's name
      {TemporaryFileName("files.bak", kEnded, "Q0"), true},  // its backup's
      {".taly.sta.taly-" + ended + "-17", false},         // another file's, cleaned with that file
      {".notes.txt.taly-" + ended + "-abc", false},
      {".FILES.BBS.old.taly-" + ended + "-abc", false},
      {"FILES.BBS", false},
      {".FILES.BBS.a8Zk3q", false},                       // no mark
      {"FILES.BBS.taly-" + ended + "-a8Zk3q", false},     // no leading dot
      {".taly-" + ended + "-a8Zk3q", false},              // no target name
      {".FILES.BBS.taly-" + ended + "-", false},          // no unique part
      {".FILES.BBS.taly-" + ended + "-a8Z.tmp", false},   // more after it
      {".FILES.BBS.taly--a8Zk3q", false},                 // no process number
      {".FILES.BBS.taly-12x-a8Zk3q", false},
      {".FILES.BBS.taly-99999999999-a8Zk3q", false},      // beyond any process number
  };
  TempDriveC dir;
  std::vector<std::string> kept;
  for (const Entry& e : entries) {
    WriteHostFile(dir / ("area/" + e.name), "x");
    if (!e.leftover) kept.push_back(e.name);
  }
  MakeHostDirs(dir / ("area/.sub.taly-" + ended + "-abc"));  // a directory, not a file
  kept.push_back(".sub.taly-" + ended + "-abc");
  WriteHostFile(dir / (".FILES.BBS.taly-" + ended + "-other"), "in another directory");
  std::sort(kept.begin(), kept.end());
  int removed = 0;
  ASSERT_EQ(RemoveReplacementLeftovers("c:\\area\\files.bbs", removed), LeftoverCleanup::Done);
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(HostDirectoryNames(dir / "area"), kept);
  EXPECT_TRUE(taly::testing::HostFileExists(dir / (".FILES.BBS.taly-" + ended + "-other")))
      << "only the named target's directory is cleaned";
}

TEST(ReplacementLeftovers, AReplacementUnderWayIsLeftAlone) {
  TempDriveC dir;
  WriteHostFile(dir / "area/files.bbs", "old\r\n");
  ReplacementFile file;
  ASSERT_TRUE(file.Begin("c:\\area\\files.bbs"));
  ASSERT_TRUE(file.Write("new\r\n"));
  int removed = 0;
  ASSERT_EQ(RemoveReplacementLeftovers("c:\\area\\files.bbs", removed), LeftoverCleanup::Done);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(HostDirectoryNames(dir / "area").size(), 2u);
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(taly::testing::ReadHostFile(dir / "area/files.bbs"), "new\r\n");
}

TEST(ReplacementLeftovers, AMissingDirectoryHoldsNothingToRemove) {
  TempDriveC dir;
  int removed = 0;
  EXPECT_EQ(RemoveReplacementLeftovers("c:\\nowhere\\files.bbs", removed), LeftoverCleanup::Done);
  EXPECT_EQ(removed, 0);
}

}  // namespace
}  // namespace taly::platform
