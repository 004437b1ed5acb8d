// Safe replacement under injected failures and crashes: the target always names a
// complete file, old or new, and the backup is made only from a complete file.
#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fault_injection.h"
#include "platform/replacement_file_test_support.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::ReadHostFile;
using taly::testing::ScopedEnv;
using taly::testing::TempDir;
using taly::testing::WriteHostFile;

using replacement_testing::kNew;
using replacement_testing::kOld;
using replacement_testing::Replace;

// Entries of the directory besides the target and its backup.
std::size_t StrayEntries(const std::string& dir) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name != "list.bbs" && name != "list.bak") ++count;
  }
  return count;
}

TEST(ReplacementFile, EachFailingStepLeavesTheOldFileWhole) {
  for (FaultPoint point : {FaultPoint::Create, FaultPoint::Write, FaultPoint::Flush, FaultPoint::Rename}) {
    for (int n = 1; n <= 4; ++n) {
      TempDir dir;
      ScopedEnv drive("TALY_DRIVE_C", dir.path());
      WriteHostFile(dir / "list.bbs", kOld);
      FailNth(point, n);
      bool ok = Replace();
      ClearFaults();
      std::string now = *ReadHostFile(dir / "list.bbs");
      if (ok) {
        EXPECT_EQ(now, kNew);
      } else {
        EXPECT_EQ(now, kOld) << "point " << static_cast<int>(point) << " n " << n;
      }
      if (!ok) {
        EXPECT_EQ(StrayEntries(dir.path()), 0u) << "temporary file left behind";
      }
    }
  }
}

TEST(ReplacementFile, CrashAtAnyStepLeavesACompleteFile) {
  for (int step = 1; step <= 4; ++step) {
    TempDir dir;
    ScopedEnv drive("TALY_DRIVE_C", dir.path());
    WriteHostFile(dir / "list.bbs", kOld);
    pid_t child = ::fork();
    if (child == 0) {
      CrashAtStep(step);
      Replace();
      std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    std::string now = *ReadHostFile(dir / "list.bbs");
    EXPECT_TRUE(now == kOld || now == kNew) << "step " << step;
    auto backup = ReadHostFile(dir / "list.bak");
    if (backup) {
      EXPECT_EQ(*backup, kOld);
    }
  }
}

TEST(ReplacementFile, KeepsPermissionBitsAndCreatesMissingTargets) {
  TempDir dir;
  ScopedEnv drive("TALY_DRIVE_C", dir.path());
  WriteHostFile(dir / "list.bbs", kOld);
  ::chmod((dir / "list.bbs").c_str(), 0640);
  ASSERT_TRUE(Replace());
  struct stat st;
  ASSERT_EQ(::stat((dir / "list.bbs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ReplacementFile fresh;
  ASSERT_TRUE(fresh.Begin("c:\\new.dat"));
  ASSERT_TRUE(fresh.Write("x"));
  ASSERT_TRUE(fresh.Commit());
  EXPECT_EQ(*ReadHostFile(dir / "new.dat"), "x");
}

TEST(ReplacementFile, AbandonLeavesTargetAlone) {
  TempDir dir;
  ScopedEnv drive("TALY_DRIVE_C", dir.path());
  WriteHostFile(dir / "list.bbs", kOld);
  {
    ReplacementFile file;
    ASSERT_TRUE(file.Begin("c:\\list.bbs"));
    file.Write("half");
  }
  EXPECT_EQ(*ReadHostFile(dir / "list.bbs"), kOld);
  EXPECT_EQ(StrayEntries(dir.path()), 0u);
}

}  // namespace
}  // namespace taly::platform
