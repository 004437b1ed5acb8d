// Replacement of a target that is a symbolic link (relative, absolute, a chain,
// a dangling one): the new content lands behind the link, which stays a link,
// and the backup goes beside the final target. The new file keeps the old one's
// owner and group where the system allows it. POSIX hosts only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/replacement_file.h"
#include "platform/replacement_file_test_support.h"
#include "platform/replacement_leftovers.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::HostDirectoryNames;
using taly::testing::MakeHostDirs;
using taly::testing::ReadHostFile;
using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

using replacement_testing::kNew;
using replacement_testing::kOld;
using replacement_testing::WriteInPieces;

// Replaces c:\area\files.bbs, keeping c:\area\files.bak.
bool ReplaceList() {
  ReplacementFile file;
  return file.Begin("c:\\area\\files.bbs") && WriteInPieces(file, kNew) && file.Commit("c:\\area\\files.bak");
}

std::string LinkText(const std::string& path) {
  std::error_code ec;
  return std::filesystem::read_symlink(path, ec).string();
}

TEST(ReplacementBehindLinks, TheFinalTargetIsReplacedAndEveryLinkStays) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link (in the tree), its text ("@" = the tree)
    std::string finalTarget;                                 // in the tree
    std::string backup;                                      // expected beside the final target
    bool targetExists;
  };
  const std::vector<Case> cases = {
      {"relative, same directory", {{"area/files.bbs", "real.lst"}}, "area/real.lst", "area/real.bak", true},
      {"relative, another directory", {{"area/files.bbs", "../store/area1.lst"}}, "store/area1.lst",
       "store/area1.bak", true},
      {"absolute", {{"area/files.bbs", "@/store/area2"}}, "store/area2", "store/area2.bak", true},
      {"a chain", {{"area/files.bbs", "mid/link"}, {"area/mid/link", "@/store/area3.lst"}}, "store/area3.lst",
       "store/area3.bak", true},
      {"dangling", {{"area/files.bbs", "../store/new.lst"}}, "store/new.lst", "", false},
  };
  for (const Case& c : cases) {
    TempDriveC dir;
    MakeHostDirs(dir / "area/mid");
    MakeHostDirs(dir / "store");
    if (c.targetExists) {
      WriteHostFile(dir / c.finalTarget, kOld);
      ::chmod((dir / c.finalTarget).c_str(), 0640);
    }
    for (const auto& [link, text] : c.links) {
      std::string to = text[0] == '@' ? dir.path() + text.substr(1) : text;
      std::filesystem::create_symlink(to, dir / link);
    }
    ASSERT_TRUE(ReplaceList()) << c.what;
    EXPECT_EQ(ReadHostFile(dir / c.finalTarget), kNew) << c.what;
    for (const auto& [link, text] : c.links) {
      EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << c.what << ": " << link;
      EXPECT_EQ(LinkText(dir / link), text[0] == '@' ? dir.path() + text.substr(1) : text) << c.what;
    }
    if (c.targetExists) {
      EXPECT_EQ(ReadHostFile(dir / c.backup), kOld) << c.what;
      struct stat st;
      ASSERT_EQ(::stat((dir / c.finalTarget).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what;
    }
    EXPECT_FALSE(taly::testing::HostFileExists(dir / "area/files.bak")) << c.what;
    std::size_t expectedInStore = (c.finalTarget.rfind("store/", 0) == 0) + (c.backup.rfind("store/", 0) == 0);
    EXPECT_EQ(HostDirectoryNames(dir / "store").size(), expectedInStore) << c.what << ": a temporary file is left";
  }
}

TEST(ReplacementBehindLinks, LeftoversAreLookedForBesideTheFinalTarget) {
  TempDriveC dir;
  WriteHostFile(dir / "store/area1.lst", kOld);
  WriteHostFile(dir / "store/.area1.lst.taly-999999996-abc123", "left by a killed run");
  MakeHostDirs(dir / "area");
  std::filesystem::create_symlink("../store/area1.lst", dir / "area/files.bbs");
  int removed = 0;
  EXPECT_EQ(RemoveReplacementLeftovers("c:\\area\\files.bbs", removed), LeftoverCleanup::Done);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(HostDirectoryNames(dir / "store"), std::vector<std::string>{"area1.lst"});
}

TEST(ReplacementBehindLinks, LinksToOneFileShareItsKey) {
  TempDriveC dir;
  WriteHostFile(dir / "store/area1.lst", kOld);
  WriteHostFile(dir / "store/area2.lst", kOld);
  MakeHostDirs(dir / "a");
  MakeHostDirs(dir / "b");
  std::filesystem::create_symlink("../store/area1.lst", dir / "a/files.bbs");
  std::filesystem::create_symlink(dir / "store/area1.lst", dir / "b/files.bbs");
  std::filesystem::create_hard_link(dir / "store/area2.lst", dir / "store/hard.lst");
  std::filesystem::create_symlink("../store/missing.lst", dir / "a/new.bbs");
  std::filesystem::create_symlink(dir / "store/missing.lst", dir / "b/new.bbs");
  const std::string one = ReplacementTargetKey("c:\\store\\area1.lst");
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(ReplacementTargetKey("c:\\a\\files.bbs"), one);
  EXPECT_EQ(ReplacementTargetKey("c:\\b\\files.bbs"), one);
  EXPECT_NE(ReplacementTargetKey("c:\\store\\area2.lst"), one);
  EXPECT_EQ(ReplacementTargetKey("c:\\store\\hard.lst"), ReplacementTargetKey("c:\\store\\area2.lst"));
  EXPECT_EQ(ReplacementTargetKey("c:\\a\\new.bbs"), ReplacementTargetKey("c:\\b\\new.bbs"));
  EXPECT_NE(ReplacementTargetKey("c:\\a\\new.bbs"), ReplacementTargetKey("c:\\store\\other.lst"));
}

TEST(ReplacementBehindLinks, ALoopOfLinksFailsAtCreateAndTouchesNothing) {
  TempDriveC dir;
  MakeHostDirs(dir / "area");
  std::filesystem::create_symlink("other.bbs", dir / "area/files.bbs");
  std::filesystem::create_symlink("files.bbs", dir / "area/other.bbs");
  ReplacementFile file;
  EXPECT_FALSE(file.Begin("c:\\area\\files.bbs"));
  EXPECT_EQ(file.Failure().stage, ReplacementStage::Create);
  EXPECT_EQ(file.Failure().number, ELOOP);
  EXPECT_EQ(HostDirectoryNames(dir / "area"), (std::vector<std::string>{"files.bbs", "other.bbs"}));
}

TEST(ReplacementOwner, TheNewFileKeepsTheOldOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  TempDriveC dir;
  WriteHostFile(dir / "area/files.bbs", kOld);
  ASSERT_EQ(::chown((dir / "area/files.bbs").c_str(), 1234, 5678), 0);
  ::chmod((dir / "area/files.bbs").c_str(), 0664);
  ASSERT_TRUE(ReplaceList());
  struct stat st;
  ASSERT_EQ(::stat((dir / "area/files.bbs").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

// A run of an ordinary user over a list that another user owns (in a directory
// the run may write): the owner cannot be kept, and the list is replaced all the
// same, the running user's now, with the old permission bits.
TEST(ReplacementOwner, AnOwnerThatCannotBeKeptDoesNotStopTheReplacement) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the replacement as another user";
  constexpr uid_t kUser = 65534;
  TempDriveC dir;
  WriteHostFile(dir / "area/files.bbs", kOld);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir / "area").c_str(), 0777);
  ASSERT_EQ(::chown((dir / "area/files.bbs").c_str(), 1234, 5678), 0);
  ::chmod((dir / "area/files.bbs").c_str(), 0644);
  pid_t child = ::fork();
  if (child == 0) {
    bool replaced = ::setgid(kUser) == 0 && ::setuid(kUser) == 0 && ReplaceList();
    std::_Exit(replaced ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadHostFile(dir / "area/files.bbs"), kNew);
  EXPECT_EQ(ReadHostFile(dir / "area/files.bak"), kOld);
  struct stat st;
  ASSERT_EQ(::stat((dir / "area/files.bbs").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kUser);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

}  // namespace
}  // namespace taly::platform
