// Rewrites of a list killed at every step of the replacement (in a forked child),
// and the permission bits the new list keeps: POSIX hosts only.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "counters/counter_test_support.h"
#include "counters/counter_update_test_support.h"
#include "counters/initdlc.h"
#include "platform/fault_injection.h"

namespace taly {
namespace {

using namespace counter_testing;

const char* const kList = "c:\\files\\files.bbs";
const char* const kOlderBackup = "older backup\r\n";

int RaiseOne() {
  Settings settings = BaseSettings();
  std::uint16_t newCount = 0;
  return CounterUpdate(kList, "a.zip", "A", newCount, 1, settings);
}

int InitList() {
  Settings settings = BaseSettings();
  return CounterInitList(kList, "c:\\files\\", false, settings, nullptr);
}

// The list as a rewrite that is not interrupted leaves it.
std::string Rewritten(const std::string& before, const std::function<int()>& rewrite) {
  TempDriveC dir;
  WriteHostFile(dir / "files/FILES.BBS", before);
  rewrite();
  return ReadHostFile(dir / "files/FILES.BBS").value_or("<missing>");
}

// Kills a rewrite at every step: the list is always the old or the new one, whole,
// and the backup the older backup or the old list.
void CrashAtEveryStep(const std::function<int()>& rewrite) {
  const std::string before = BigList();
  const std::string after = Rewritten(before, rewrite);
  ASSERT_NE(after, before);
  int crashes = 0;
  for (int step = 1; step <= 6; ++step) {
    TempDriveC dir;
    WriteHostFile(dir / "files/FILES.BBS", before);
    WriteHostFile(dir / "files/FILES.BAK", kOlderBackup);
    pid_t child = ::fork();
    if (child == 0) {
      platform::CrashAtStep(step);
      rewrite();
      std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << step;
    std::string now = ReadHostFile(dir / "files/FILES.BBS").value_or("<missing>");
    std::string backup = ReadHostFile(dir / "files/FILES.BAK").value_or("<missing>");
    EXPECT_TRUE(now == before || now == after) << "step " << step;
    EXPECT_TRUE(backup == before || backup == kOlderBackup) << "step " << step;
    if (WEXITSTATUS(status) == 0) {
      EXPECT_EQ(now, after) << "step " << step;
    }
    crashes += WEXITSTATUS(status) == 86;
  }
  EXPECT_GE(crashes, 4);
}

TEST(ListReplacement, ACrashAtAnyStepOfAnUpdateLeavesACompleteList) { CrashAtEveryStep(RaiseOne); }

TEST(ListReplacement, ACrashAtAnyStepOfAnInitialisationLeavesACompleteList) { CrashAtEveryStep(InitList); }

TEST(ListReplacement, TheNewListKeepsThePermissionBits) {
  namespace fs = std::filesystem;
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  for (const std::function<int()>& rewrite : {std::function<int()>(RaiseOne), std::function<int()>(InitList)}) {
    TempDriveC dir;
    WriteHostFile(dir / "files/FILES.BBS", "a.zip [1] x\r\n");
    fs::permissions(dir / "files/FILES.BBS", mode);
    ASSERT_EQ(rewrite(), 0);
    EXPECT_EQ(fs::status(dir / "files/FILES.BBS").permissions(), mode);
  }
}

}  // namespace
}  // namespace taly
