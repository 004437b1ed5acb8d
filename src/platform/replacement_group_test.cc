// Group commits under injected failures and crashes at every step: each target
// is always whole, old or new; a failed member says which file and why, and the
// other members are replaced all the same.
#include "platform/replacement_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "platform/replacement_file_test_support.h"
#include "platform/replacement_leftovers.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::ReadHostFile;
using taly::testing::TempDir;
using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

using replacement_testing::CrashDrive;
using replacement_testing::ExitCodeOfCrashAtStep;
using replacement_testing::WriteInPieces;

// One member of the group: two lists with backups (one with an older backup),
// the stat file, and a file that does not exist yet.
struct Target {
  const char* path;
  const char* host;
  const char* backup;  // "" for none
  const char* backupHost;
  std::optional<std::string> before;  // nothing: the target is missing
  std::string after;
  std::optional<std::string> olderBackup;
};

const Target kTargets[] = {
    {"c:\\a\\files.bbs", "a/files.bbs", "c:\\a\\files.bak", "a/files.bak", "a old\r\n", std::string(150000, 'a'),
     "older backup\r\n"},
    {"c:\\b\\files.bbs", "b/files.bbs", "c:\\b\\files.bak", "b/files.bak", "b old\r\n", "b new\r\n", std::nullopt},
    {"c:\\taly.sta", "taly.sta", "", "", std::string(40, 's'), std::string(80, 'S'), std::nullopt},
    {"c:\\b\\new.dat", "b/new.dat", "", "", std::nullopt, "made\r\n", std::nullopt},
};

void WriteOldTree(const TempDir& dir) {
  for (const Target& t : kTargets) {
    if (t.before) WriteHostFile(dir / t.host, *t.before);
    if (t.olderBackup) WriteHostFile(dir / t.backupHost, *t.olderBackup);
  }
}

GroupCommitResult CommitAll(ReplacementGroup& group) {
  for (const Target& t : kTargets) {
    ReplacementFile file;
    if (file.Begin(t.path)) WriteInPieces(file, t.after);
    group.Add(std::move(file), t.backup);
  }
  return group.Commit();
}

// The names in the tree other than the targets and their backups.
std::vector<std::string> StrayNames(const TempDir& dir) {
  std::set<std::string> known;
  for (const Target& t : kTargets) {
    known.insert(dir / t.host);
    if (*t.backup) known.insert(dir / t.backupHost);
  }
  std::vector<std::string> stray;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    std::string path = entry.path().generic_string();
    if (!entry.is_directory() && !known.count(path)) stray.push_back(path);
  }
  return stray;
}

// Each target is whole, old or new; a backup is the older backup or the old target.
void ExpectEveryTargetWhole(const TempDir& dir, const std::string& what) {
  for (const Target& t : kTargets) {
    std::optional<std::string> now = ReadHostFile(dir / t.host);
    EXPECT_TRUE(now == t.before || now == t.after) << t.path << " " << what;
    if (!*t.backup) continue;
    std::optional<std::string> backup = ReadHostFile(dir / t.backupHost);
    EXPECT_TRUE(backup == t.olderBackup || backup == t.before) << t.backup << " " << what;
  }
}

ReplacementStage StageOf(FaultPoint point) {
  switch (point) {
    case FaultPoint::Create: return ReplacementStage::Create;
    case FaultPoint::Write: return ReplacementStage::Write;
    case FaultPoint::Flush: return ReplacementStage::Sync;
    case FaultPoint::Backup: return ReplacementStage::Backup;
    default: return ReplacementStage::Rename;
  }
}

// A member that failed kept its old target and says which one and why; the
// others hold their new content and their backup.
void ExpectMemberOutcome(const TempDir& dir, const ReplacementGroup& group, std::size_t i, FaultPoint point,
                         const std::string& what) {
  const Target& t = kTargets[i];
  const ReplacementFailure& failure = group.Failure(i);
  std::optional<std::string> now = ReadHostFile(dir / t.host);
  if (failure.stage == ReplacementStage::None) {
    EXPECT_EQ(now, t.after) << t.path << " " << what;
    if (*t.backup && t.before) {
      EXPECT_EQ(ReadHostFile(dir / t.backupHost), t.before) << t.path << " " << what;
    }
    return;
  }
  EXPECT_EQ(now, t.before) << t.path << " " << what;
  EXPECT_EQ(failure.target, t.path) << what;
  EXPECT_EQ(failure.stage, StageOf(point)) << t.path << " " << what;
  EXPECT_EQ(failure.reason, std::strerror(failure.number)) << t.path << " " << what;
  if (point == FaultPoint::Write) {
    EXPECT_EQ(failure.reason, "No space left on device") << what;
  }
}

TEST(ReplacementGroup, EachFailingStepOfAMemberLeavesItsTargetWholeAndTheOthersReplaced) {
  for (FaultPoint point :
       {FaultPoint::Create, FaultPoint::Write, FaultPoint::Flush, FaultPoint::Backup, FaultPoint::Rename}) {
    int failures = 0;
    for (int n = 1; n <= 5; ++n) {
      TempDriveC dir;
      WriteOldTree(dir);
      ReplacementGroup group;
      FailNth(point, n);
      GroupCommitResult result = CommitAll(group);
      ClearFaults();
      std::string what = "point " + std::to_string(static_cast<int>(point)) + " n " + std::to_string(n);
      for (std::size_t i = 0; i < group.Size(); ++i) ExpectMemberOutcome(dir, group, i, point, what);
      std::vector<ReplacementFailure> failed = group.Failures();
      EXPECT_EQ(result, failed.empty() ? GroupCommitResult::AllReplaced : GroupCommitResult::SomeFailed) << what;
      if (!failed.empty()) {
        EXPECT_EQ(LastErrorText(), failed.front().reason) << what;
      }
      EXPECT_LE(failed.size(), 1u) << what;
      failures += static_cast<int>(failed.size());
      EXPECT_EQ(StrayNames(dir), std::vector<std::string>()) << what;
    }
    EXPECT_GT(failures, 0) << "no failure injected at point " << static_cast<int>(point);
  }
}

TEST(ReplacementGroup, ACrashAtAnyStepLeavesEveryTargetWholeAndItsLeftoversRemovable) {
  int crashes = 0;
  bool finished = false;
  for (int step = 1; step <= 40 && !finished; ++step) {
    TempDir dir;
    CrashDrive drive(dir);
    WriteOldTree(dir);
    int code = ExitCodeOfCrashAtStep(step, [] {
      ReplacementGroup group;
      CommitAll(group);
    });
    std::string what = "step " + std::to_string(step);
    ExpectEveryTargetWhole(dir, what);
    crashes += code == 86;
    finished = code == 0;
    if (finished) {
      for (const Target& t : kTargets) {
        EXPECT_EQ(ReadHostFile(dir / t.host), t.after) << t.path;
      }
    }
    int removed = 0;
    for (const Target& t : kTargets) {
      EXPECT_EQ(RemoveReplacementLeftovers(t.path, removed), LeftoverCleanup::Done);
    }
    EXPECT_EQ(StrayNames(dir), std::vector<std::string>()) << what;
  }
  EXPECT_TRUE(finished) << "the commit never ran to its end";
  EXPECT_GE(crashes, 14) << "a step of each member's stages was never reached";
}

TEST(ReplacementGroup, AFileThatFailedBeforeItJoinedFailsWithItsOwnReason) {
  TempDriveC dir;
  WriteOldTree(dir);
  ReplacementGroup group;
  ReplacementFile unbegun;
  group.Add(std::move(unbegun));
  ReplacementFile full;
  ASSERT_TRUE(full.Begin("c:\\b\\files.bbs"));
  FailNth(FaultPoint::Write, 1);
  EXPECT_FALSE(WriteInPieces(full, std::string(100000, 'x')));
  ClearFaults();
  group.Add(std::move(full), "c:\\b\\files.bak");
  EXPECT_EQ(group.Commit(), GroupCommitResult::SomeFailed);
  EXPECT_EQ(group.Failure(0).stage, ReplacementStage::Create);
  EXPECT_EQ(group.Failure(1).stage, ReplacementStage::Write);
  EXPECT_EQ(group.Failure(1).reason, std::strerror(ENOSPC));
  EXPECT_EQ(ReadHostFile(dir / "b/files.bbs"), "b old\r\n");
  EXPECT_EQ(StrayNames(dir), std::vector<std::string>());
}

// Two members that replace one file would each write their content over the
// old one, and the second rename would undo the first: the second is refused.
TEST(ReplacementGroup, ASecondMemberForTheSameFileIsRefused) {
  TempDriveC dir;
  WriteOldTree(dir);
  ReplacementGroup group;
  for (const char* path : {"c:\\a\\files.bbs", "C:\\A\\FILES.BBS", "c:\\b\\new.dat", "c:\\B\\new.dat"}) {
    ReplacementFile file;
    ASSERT_TRUE(file.Begin(path));
    ASSERT_TRUE(file.Write(path));
    group.Add(std::move(file));
  }
  EXPECT_EQ(group.Commit(), GroupCommitResult::SomeFailed);
  EXPECT_EQ(ReadHostFile(dir / "a/files.bbs"), "c:\\a\\files.bbs");
  EXPECT_EQ(ReadHostFile(dir / "b/new.dat"), "c:\\b\\new.dat");
  EXPECT_EQ(group.Failure(1).stage, ReplacementStage::Create);
  EXPECT_EQ(group.Failure(1).reason, "the same file as c:\\a\\files.bbs");
  EXPECT_EQ(group.Failure(3).reason, "the same file as c:\\b\\new.dat");
  EXPECT_EQ(StrayNames(dir), std::vector<std::string>());
}

// A run that replaces more lists than the process may keep open: the group
// closes each file once it is durable instead of holding them all; at most two
// batches are open, one of them while its flush runs beside the next.
TEST(ReplacementGroup, ManyMembersAreNotAllHeldOpen) {
  const std::size_t members = ReplacementGroup::kMostOpenMembers * 5 + 1;
  TempDriveC dir;
  taly::testing::MakeHostDirs(dir / "l");
  auto openFiles = [] {
    std::error_code ec;
    auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
    return ec ? std::ptrdiff_t{0} : std::distance(it, std::filesystem::directory_iterator());
  };
  std::ptrdiff_t before = openFiles();
  std::ptrdiff_t most = 0;
  ReplacementGroup group;
  for (std::size_t i = 0; i < members; ++i) {
    ReplacementFile file;
    ASSERT_TRUE(file.Begin("c:\\l\\" + std::to_string(i) + ".bbs"));
    ASSERT_TRUE(file.Write(std::to_string(i)));
    group.Add(std::move(file));
    most = std::max(most, openFiles() - before);
  }
  EXPECT_EQ(group.Commit(), GroupCommitResult::AllReplaced);
  for (std::size_t i = 0; i < members; i += 97) {
    EXPECT_EQ(ReadHostFile(dir / ("l/" + std::to_string(i) + ".bbs")), std::to_string(i));
  }
  // Room for what the system's own libraries hold: Wine caches descriptors of
  // the directories it searched, more of them since each replacement looks the
  // target's spelling up. Holding every member open would take 5 times as many
  // as one batch.
  EXPECT_LE(most, static_cast<std::ptrdiff_t>(2 * ReplacementGroup::kMostOpenMembers + 64));
}

}  // namespace
}  // namespace taly::platform
