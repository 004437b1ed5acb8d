// Replacement of a target that is a symbolic link (relative, absolute, a chain):
// the new content lands behind the link, which stays a link, and the backup goes
// beside the final target; a dangling link, or one laid by another user than the
// file's owner (or root), is refused. The new file keeps the old one's owner and
// group where the system allows it. POSIX hosts only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/directory_index.h"
#include "platform/replacement_file.h"
#include "platform/replacement_group.h"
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

TEST(ReplacementBehindLinks, NoFileIsMadeThroughADanglingLink) {
  for (const char* text : {"../store/new.lst", "mid/link"}) {
    TempDriveC dir;
    MakeHostDirs(dir / "area/mid");
    MakeHostDirs(dir / "store");
    std::filesystem::create_symlink(text, dir / "area/files.bbs");
    std::filesystem::create_symlink("../../store/also-missing.lst", dir / "area/mid/link");
    ReplacementFile file;
    EXPECT_FALSE(file.Begin("c:\\area\\files.bbs")) << text;
    EXPECT_EQ(file.Failure().stage, ReplacementStage::Create);
    EXPECT_EQ(file.Failure().number, ENOENT);
    EXPECT_NE(file.Failure().reason.find("which does not exist: no file is made through it"), std::string::npos)
        << file.Failure().reason;
    EXPECT_TRUE(HostDirectoryNames(dir / "store").empty()) << text;
    EXPECT_EQ(HostDirectoryNames(dir / "area"), (std::vector<std::string>{"files.bbs", "mid"})) << text;
  }
}

// A chain that ends where the system cannot look is refused with the system's
// own reason, not as a file that does not exist.
TEST(ReplacementBehindLinks, ALinkWhoseTargetCannotBeLookedAtGivesTheSystemsReason) {
  TempDriveC dir;
  MakeHostDirs(dir / "area");
  std::filesystem::create_symlink("loop", dir / "area/loop");
  std::filesystem::create_symlink("loop/x.lst", dir / "area/files.bbs");
  ReplacementFile file;
  EXPECT_FALSE(file.Begin("c:\\area\\files.bbs"));
  EXPECT_EQ(file.Failure().stage, ReplacementStage::Create);
  EXPECT_EQ(file.Failure().number, ELOOP);
  EXPECT_EQ(file.Failure().reason.find("does not exist"), std::string::npos) << file.Failure().reason;
  EXPECT_NE(file.Failure().reason.find("files.bbs is a symbolic link to "), std::string::npos) << file.Failure().reason;
  EXPECT_EQ(HostDirectoryNames(dir / "area"), (std::vector<std::string>{"files.bbs", "loop"}));
}

// A link's target is never searched for leftovers: its directory may be another
// user's, and the names there are not the program's to judge.
TEST(ReplacementBehindLinks, LeftoversAreLookedForBesideTheLinkOnly) {
  TempDriveC dir;
  WriteHostFile(dir / "store/area1.lst", kOld);
  WriteHostFile(dir / "store/.area1.lst.taly-999999996-abc123", "behind the link");
  WriteHostFile(dir / "area/.files.bbs.taly-999999996-abc123", "left by a killed run");
  std::filesystem::create_symlink("../store/area1.lst", dir / "area/files.bbs");
  std::filesystem::create_symlink("../store/area1.lst", dir / "area/.files.bak.taly-999999996-Zz9");
  int removed = 0;
  EXPECT_EQ(RemoveReplacementLeftovers("c:\\area\\files.bbs", removed), LeftoverCleanup::Done);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(HostDirectoryNames(dir / "store"), (std::vector<std::string>{".area1.lst.taly-999999996-abc123", "area1.lst"}));
  EXPECT_EQ(HostDirectoryNames(dir / "area"), (std::vector<std::string>{".files.bak.taly-999999996-Zz9", "files.bbs"}));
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

  // A group knows the same files by the keys its members' Begins found.
  ReplacementGroup group;
  for (const char* path : {"c:\\a\\files.bbs", "c:\\store\\area2.lst", "c:\\b\\files.bbs", "c:\\store\\hard.lst",
                           "c:\\store\\area1.lst"}) {
    ReplacementFile file;
    ASSERT_TRUE(file.Begin(path));
    ASSERT_TRUE(WriteInPieces(file, kNew));
    group.Add(std::move(file));
  }
  EXPECT_EQ(group.Commit(), GroupCommitResult::SomeFailed);
  EXPECT_EQ(ReadHostFile(dir / "store/area1.lst"), kNew);
  EXPECT_EQ(ReadHostFile(dir / "store/area2.lst"), kNew);
  EXPECT_EQ(group.Failure(2).reason, "the same file as c:\\a\\files.bbs");
  EXPECT_EQ(group.Failure(3).reason, "the same file as c:\\store\\area2.lst");
  EXPECT_EQ(group.Failure(4).reason, "the same file as c:\\a\\files.bbs");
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

// A run as root replaces a file behind a link only where the link's owner owns
// that file too, or is root: a link that the BBS's user lays to a file of root's
// must not let the root run write what that user could not.
TEST(ReplacementBehindLinks, ALinkOfAnotherUserThanTheFilesOwnerIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can lay links of other users";
  constexpr uid_t kBbsUser = 4321;
  struct Case {
    const char* what;
    uid_t linkOwner;
    uid_t fileOwner;
    bool replaced;
  };
  const Case cases[] = {
      {"another user's link to root's file", kBbsUser, 0, false},
      {"root's link to root's file", 0, 0, true},
      {"the user's link to the user's file", kBbsUser, kBbsUser, true},
      {"root's link to the user's file", 0, kBbsUser, true},
      {"the user's link to a third user's file", kBbsUser, 1234, false},
  };
  for (const Case& c : cases) {
    TempDriveC dir;
    WriteHostFile(dir / "secret/passwd", kOld);
    MakeHostDirs(dir / "area");
    std::filesystem::create_symlink(dir / "secret/passwd", dir / "area/files.bbs");
    ASSERT_EQ(::chown((dir / "secret/passwd").c_str(), c.fileOwner, 0), 0);
    ASSERT_EQ(::lchown((dir / "area/files.bbs").c_str(), c.linkOwner, 0), 0);
    ReplacementFile file;
    bool replaced = file.Begin("c:\\area\\files.bbs") && WriteInPieces(file, kNew) && file.Commit("c:\\area\\files.bak");
    EXPECT_EQ(replaced, c.replaced) << c.what;
    EXPECT_EQ(ReadHostFile(dir / "secret/passwd"), c.replaced ? kNew : kOld) << c.what;
    if (c.replaced) continue;
    EXPECT_EQ(file.Failure().number, EPERM) << c.what;
    EXPECT_EQ(file.Failure().reason, dir / "area/files.bbs" + " is a symbolic link whose owner neither is root nor owns " +
                                         dir.path() + "/secret/passwd: nothing is written behind it")
        << c.what;
    EXPECT_EQ(HostDirectoryNames(dir / "secret"), std::vector<std::string>{"passwd"}) << c.what << ": no backup";
    EXPECT_EQ(HostDirectoryNames(dir / "area"), std::vector<std::string>{"files.bbs"}) << c.what;
  }
}

// The same for a directory on the way: a directory that the BBS's user turns
// into a link to a directory of root's must not let the root run write there.
TEST(ReplacementBehindLinks, ADirectoryLinkOfAnotherUserThanItsDirectorysOwnerIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can lay links of other users";
  constexpr uid_t kBbsUser = 4321;
  struct Case {
    const char* what;
    uid_t linkOwner;
    uid_t directoryOwner;
    bool replaced;
  };
  const Case cases[] = {
      {"another user's link to root's directory", kBbsUser, 0, false},
      {"root's link to root's directory", 0, 0, true},
      {"the user's link to the user's directory", kBbsUser, kBbsUser, true},
  };
  for (const Case& c : cases) {
    TempDriveC dir;
    WriteHostFile(dir / "etc/files.bbs", kOld);
    std::filesystem::create_symlink(dir / "etc", dir / "area");
    ASSERT_EQ(::chown((dir / "etc").c_str(), c.directoryOwner, 0), 0);
    ASSERT_EQ(::lchown((dir / "area").c_str(), c.linkOwner, 0), 0);
    ReplacementFile file;
    bool replaced = file.Begin("c:\\area\\files.bbs") && WriteInPieces(file, kNew) && file.Commit("c:\\area\\files.bak");
    EXPECT_EQ(replaced, c.replaced) << c.what;
    EXPECT_EQ(ReadHostFile(dir / "etc/files.bbs"), c.replaced ? kNew : kOld) << c.what;
    if (c.replaced) continue;
    EXPECT_EQ(file.Failure().number, EPERM) << c.what;
    EXPECT_EQ(file.Failure().reason, dir / "area" + " is a symbolic link whose owner neither is root nor owns the "
                                                    "directory it leads to: nothing is written behind it")
        << c.what;
    EXPECT_EQ(HostDirectoryNames(dir / "etc"), std::vector<std::string>{"files.bbs"}) << c.what << ": no backup";
  }
}

// A run looks at each directory on the way to its lists once; what it notes is
// only a directory found trusted: a link of another user is refused each time,
// also after its siblings were found trusted, and a directory that did not
// exist when a list was first replaced is looked at when it is met again.
TEST(ReplacementBehindLinks, ARunRefusesAnUntrustedDirectoryLinkEachTimeItMeetsIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can lay links of other users";
  constexpr uid_t kBbsUser = 4321;
  TempDriveC dir;
  DirectoryIndexScope run;
  WriteHostFile(dir / "ok/files.bbs", kOld);
  WriteHostFile(dir / "etc/files.bbs", kOld);
  std::filesystem::create_symlink(dir / "etc", dir / "area");
  ASSERT_EQ(::lchown((dir / "area").c_str(), kBbsUser, 0), 0);
  auto replace = [](const std::string& list) {
    ReplacementFile file;
    return file.Begin(list) && WriteInPieces(file, kNew) && file.Commit();
  };
  EXPECT_TRUE(replace("c:\\ok\\files.bbs"));
  EXPECT_FALSE(replace("c:\\area\\files.bbs"));
  EXPECT_FALSE(replace("c:\\area\\files.bbs"));
  EXPECT_FALSE(replace("c:\\later\\files.bbs"));
  std::filesystem::create_symlink(dir / "etc", dir / "later");
  ASSERT_EQ(::lchown((dir / "later").c_str(), kBbsUser, 0), 0);
  EXPECT_FALSE(replace("c:\\later\\files.bbs"));
  EXPECT_EQ(ReadHostFile(dir / "etc/files.bbs"), kOld);
  EXPECT_EQ(ReadHostFile(dir / "ok/files.bbs"), kNew);
}

// A run as root gives its temporary file the list's owner before the rename; a
// run killed then leaves a file of that owner, which the next run removes. A
// third user's file of that name stays.
TEST(ReplacementOwner, ALeftoverGivenTheTargetsOwnerIsRemoved) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  TempDriveC dir;
  WriteHostFile(dir / "area/files.bbs", kOld);
  WriteHostFile(dir / "area/.files.bbs.taly-999999996-abc123", "left by a killed run");
  WriteHostFile(dir / "area/.files.bak.taly-999999996-abc123", "left by a killed run");
  WriteHostFile(dir / "area/.files.bbs.taly-999999996-third", "a third user's");
  ASSERT_EQ(::chown((dir / "area/files.bbs").c_str(), 1234, 5678), 0);
  ASSERT_EQ(::chown((dir / "area/.files.bbs.taly-999999996-abc123").c_str(), 1234, 5678), 0);
  ASSERT_EQ(::chown((dir / "area/.files.bak.taly-999999996-abc123").c_str(), 1234, 5678), 0);
  ASSERT_EQ(::chown((dir / "area/.files.bbs.taly-999999996-third").c_str(), 4321, 5678), 0);
  int removed = 0;
  EXPECT_EQ(RemoveReplacementLeftovers("c:\\area\\files.bbs", removed), LeftoverCleanup::Done);
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(HostDirectoryNames(dir / "area"),
            (std::vector<std::string>{".files.bbs.taly-999999996-third", "files.bbs"}));
}

// Another user's list, and lists of the running user's whose group is or is
// not the one a new file gets (in a directory that gives its own group to the
// files made in it, or not).
TEST(ReplacementOwner, TheNewFileKeepsTheOldOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  struct Case {
    uid_t owner;
    gid_t group;
    gid_t directoryGivesGroup;  // 0: the directory gives none
  };
  const Case cases[] = {
      {.owner = 1234, .group = 5678, .directoryGivesGroup = 0},
      {.owner = 0, .group = 5678, .directoryGivesGroup = 0},
      {.owner = 0, .group = 0, .directoryGivesGroup = 5678},
      {.owner = 0, .group = 5678, .directoryGivesGroup = 5678},
  };
  for (const Case& c : cases) {
    std::string what = std::to_string(c.owner) + ":" + std::to_string(c.group) + " in a directory of group " +
                       std::to_string(c.directoryGivesGroup);
    TempDriveC dir;
    WriteHostFile(dir / "area/files.bbs", kOld);
    if (c.directoryGivesGroup != 0) {
      ASSERT_EQ(::chown((dir / "area").c_str(), 0, c.directoryGivesGroup), 0);
      ASSERT_EQ(::chmod((dir / "area").c_str(), 02775), 0);
    }
    ASSERT_EQ(::chown((dir / "area/files.bbs").c_str(), c.owner, c.group), 0);
    ::chmod((dir / "area/files.bbs").c_str(), 0664);
    ASSERT_TRUE(ReplaceList()) << what;
    struct stat st;
    ASSERT_EQ(::stat((dir / "area/files.bbs").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner) << what;
    EXPECT_EQ(st.st_gid, c.group) << what;
    EXPECT_EQ(st.st_mode & 07777, 0664u) << what;
  }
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
