// The Win32 single-instance marker: a second process over the same control file
// (however it is spelled) is refused, one over another control file runs, and a
// process that ended without releasing its marker blocks nobody.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/instance_lock.h"
#include "platform/process.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::ScopedEnv;
using taly::testing::TempDriveC;

constexpr const char* kChildKeyVariable = "TALY_TEST_LOCK_KEY";
constexpr int kChildAcquired = 10;
constexpr int kChildRefused = 11;

// Runs this test program again as another process that only tries the marker
// for key (the TryMarkerInChild test below) and gives its exit code.
int TryInAnotherProcess(const std::string& key) {
  ScopedEnv childKey(kChildKeyVariable, key);
  std::string command = "\"" + ProgramPath(nullptr) + "\" --gtest_filter=Win32InstanceLockChild.TryMarker";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// The other process: takes the marker and ends without releasing it.
TEST(Win32InstanceLockChild, TryMarker) {
  auto key = GetEnvironment(kChildKeyVariable);
  if (!key) GTEST_SKIP() << "only run by TryInAnotherProcess";
  InstanceLockResult result = AcquireInstanceLock(*key);
  std::_Exit(result == InstanceLockResult::Acquired ? kChildAcquired
             : result == InstanceLockResult::HeldElsewhere ? kChildRefused
                                                            : 12);
}

TEST(Win32InstanceLock, OneRunPerControlFile) {
  ASSERT_EQ(InstanceLockKind(), InstanceLockScope::PerControlFile);
  TempDriveC dir;
  ASSERT_EQ(AcquireInstanceLock("c:\\bbs\\taly.ctl"), InstanceLockResult::Acquired);
  struct Case {
    const char* key;
    int exitCode;
  };
  const Case cases[] = {
      {"c:\\bbs\\taly.ctl", kChildRefused},
      {"C:\\BBS\\TALY.CTL", kChildRefused},
      {"c:/bbs/../bbs/taly.ctl", kChildRefused},
      {"c:\\bbs\\other.ctl", kChildAcquired},
  };
  for (const Case& c : cases) EXPECT_EQ(TryInAnotherProcess(c.key), c.exitCode) << c.key;
  ReleaseInstanceLock();
  EXPECT_EQ(TryInAnotherProcess("c:\\bbs\\taly.ctl"), kChildAcquired);
}

TEST(Win32InstanceLock, AnEndedRunThatNeverReleasedBlocksNobody) {
  TempDriveC dir;
  ASSERT_EQ(TryInAnotherProcess("c:\\taly.ctl"), kChildAcquired);
  EXPECT_EQ(AcquireInstanceLock("c:\\taly.ctl"), InstanceLockResult::Acquired);
  ReleaseInstanceLock();
}

}  // namespace
}  // namespace taly::platform
