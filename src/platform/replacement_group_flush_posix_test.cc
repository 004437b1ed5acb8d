// A group commit that makes a batch of lists durable with one flush of their
// file system: a batch too small for it syncs each file; a flush that fails
// leaves each file to its own sync, so that exactly the files that cannot be
// made durable fail, each with its reason, and keep their old targets; a crash
// at any step leaves every target whole, with a step for each file's stages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/file_system_flush_posix.h"
#include "platform/replacement_file.h"
#include "platform/replacement_file_test_support.h"
#include "platform/replacement_group.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::HostNamesOtherThan;
using taly::testing::ReadHostFile;
using taly::testing::TempDir;
using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

using replacement_testing::CrashDrive;
using replacement_testing::ExitCodeOfCrashAtStep;

const std::size_t kBatch = ReplacementGroup::kLeastFlushedTogether + 4;

std::string OldList(std::size_t i) { return "old list " + std::to_string(i) + "\r\n"; }
std::string NewList(std::size_t i) { return std::string(3000 + i, static_cast<char>('a' + i % 26)); }
std::string OlderBackup(std::size_t i) { return "older backup " + std::to_string(i) + "\r\n"; }

// The lists 0 to members - 1 in one directory, each with an older backup.
void WriteOldLists(const TempDir& dir, std::size_t members) {
  for (std::size_t i = 0; i < members; ++i) {
    WriteHostFile(dir / ("l" + std::to_string(i) + ".bbs"), OldList(i));
    WriteHostFile(dir / ("l" + std::to_string(i) + ".bak"), OlderBackup(i));
  }
}

void CommitLists(ReplacementGroup& group, std::size_t members) {
  for (std::size_t i = 0; i < members; ++i) {
    ReplacementFile file;
    if (file.Begin("c:\\l" + std::to_string(i) + ".bbs")) file.Write(NewList(i));
    group.Add(std::move(file), "c:\\l" + std::to_string(i) + ".bak");
  }
  group.Commit();
}

std::vector<std::string> ListNames(std::size_t members) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < members; ++i) {
    names.push_back("l" + std::to_string(i) + ".bbs");
    names.push_back("l" + std::to_string(i) + ".bak");
  }
  return names;
}

// Whether this host flushes the test's file system in place of each sync.
bool FlushesTogetherHere(const TempDir& dir) {
  if (!FileSystemFlushReportsWriteErrors()) return false;
  std::string path = dir / "probe";
  WriteHostFile(path, "x");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool durable = fd >= 0 && FileSystemFlushIsAsDurableAsSync(fd);
  if (fd >= 0) ::close(fd);
  std::remove(path.c_str());
  return durable;
}

TEST(ReplacementGroupFlush, AFailedFlushLeavesEachFileToItsOwnSyncAndFailsOnlyThoseThatCannotBeSynced) {
  struct Case {
    std::size_t members;
    int failingSync;  // the n-th file's own sync fails; 0: none does
    bool flushed;     // whether the group reaches the flush of the file system
  };
  const Case cases[] = {
      {kBatch, 0, true},
      {kBatch, 1, true},
      {kBatch, 7, true},
      {kBatch, static_cast<int>(kBatch), true},
      {ReplacementGroup::kLeastFlushedTogether - 1, 3, false},
      // Two batches: the first one's flush runs (and fails) while the second is written.
      {ReplacementGroup::kMostOpenMembers + kBatch, 5, true},
      {ReplacementGroup::kMostOpenMembers + kBatch, static_cast<int>(ReplacementGroup::kMostOpenMembers), true},
  };
  int failures = 0;
  for (const Case& c : cases) {
    TempDriveC dir;
    if (!FlushesTogetherHere(dir)) GTEST_SKIP() << "no flush of a file system that reports write errors here";
    WriteOldLists(dir, c.members);
    std::string what = std::to_string(c.members) + " members, sync " + std::to_string(c.failingSync);
    FailNth(FaultPoint::FlushTogether, 1);
    FailNth(FaultPoint::Flush, c.failingSync);
    ReplacementGroup group;
    CommitLists(group, c.members);
    EXPECT_EQ(FaultPending(FaultPoint::FlushTogether), !c.flushed) << what;
    ClearFaults();
    for (std::size_t i = 0; i < c.members; ++i) {
      std::string list = dir / ("l" + std::to_string(i) + ".bbs");
      std::string backup = dir / ("l" + std::to_string(i) + ".bak");
      const ReplacementFailure& failure = group.Failure(i);
      if (static_cast<int>(i) + 1 != c.failingSync) {
        EXPECT_EQ(failure.stage, ReplacementStage::None) << what << " member " << i;
        EXPECT_EQ(ReadHostFile(list), NewList(i)) << what << " member " << i;
        EXPECT_EQ(ReadHostFile(backup), OldList(i)) << what << " member " << i;
        continue;
      }
      ++failures;
      EXPECT_EQ(failure.stage, ReplacementStage::Sync) << what;
      EXPECT_EQ(failure.target, "c:\\l" + std::to_string(i) + ".bbs") << what;
      EXPECT_EQ(failure.reason, std::strerror(EIO)) << what;
      EXPECT_EQ(ReadHostFile(list), OldList(i)) << what;
      EXPECT_EQ(ReadHostFile(backup), OlderBackup(i)) << what;
    }
    EXPECT_EQ(group.Failures().size(), c.failingSync == 0 ? 0u : 1u) << what;
    EXPECT_EQ(HostNamesOtherThan(dir.path(), ListNames(c.members)), std::vector<std::string>()) << what;
  }
  EXPECT_GT(failures, 0);
}

// The crash points stay one a file and stage (its writes done, made durable,
// its backup kept, renamed), so that a crash test can stop between any two;
// with two batches, the first one's flush runs while the second is written
// (every eleventh step is taken there).
TEST(ReplacementGroupFlush, ACrashAtAnyStepOfAFlushedBatchLeavesEveryListWhole) {
  struct Case {
    std::size_t members;
    int stride;
  };
  for (const Case& c : {Case{kBatch, 1}, Case{ReplacementGroup::kMostOpenMembers + kBatch, 11}}) {
    const std::size_t members = c.members;
    int crashes = 0;
    bool finished = false;
    for (int step = 1; step <= static_cast<int>(members) * 5 + 2 && !finished; step += c.stride) {
      TempDir dir;
      if (step == 1 && !FlushesTogetherHere(dir)) GTEST_SKIP() << "no flush of a file system that reports write errors here";
      CrashDrive drive(dir);
      WriteOldLists(dir, members);
      int code = ExitCodeOfCrashAtStep(step, [members] {
        ReplacementGroup group;
        CommitLists(group, members);
      });
      crashes += code == 86;
      finished = code == 0;
      for (std::size_t i = 0; i < members; ++i) {
        std::optional<std::string> now = ReadHostFile(dir / ("l" + std::to_string(i) + ".bbs"));
        std::optional<std::string> backup = ReadHostFile(dir / ("l" + std::to_string(i) + ".bak"));
        EXPECT_TRUE(now == OldList(i) || now == NewList(i)) << "step " << step << " member " << i;
        EXPECT_TRUE(backup == OlderBackup(i) || backup == OldList(i)) << "step " << step << " member " << i;
        if (finished) {
          EXPECT_EQ(now, NewList(i)) << i;
        }
      }
    }
    EXPECT_TRUE(finished) << members << " members: the commit never ran to its end";
    EXPECT_GE(crashes, static_cast<int>(members) * 4 / c.stride) << members << " members: a step was never reached";
  }
}

}  // namespace
}  // namespace taly::platform
