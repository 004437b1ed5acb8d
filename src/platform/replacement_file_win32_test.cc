// Safe replacement on Win32 under injected failures, crashes at every step, and a
// list held open by another program: the target always names a complete file.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fault_injection.h"
#include "platform/files.h"
#include "platform/replacement_file.h"
#include "platform/replacement_file_test_support.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::ReadHostFile;
using taly::testing::ScopedEnv;
using taly::testing::TempDir;
using taly::testing::WriteHostFile;

using replacement_testing::CrashDrive;
using replacement_testing::kNew;
using replacement_testing::kOld;
using replacement_testing::Replace;

// Names in the directory (case as the file system keeps it).
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Win32ReplacementFile, EachFailingStepLeavesTheOldFileWhole) {
  for (FaultPoint point : {FaultPoint::Create, FaultPoint::Write, FaultPoint::Flush, FaultPoint::Rename}) {
    for (int n = 1; n <= 4; ++n) {
      TempDir dir;
      ScopedEnv drive("TALY_DRIVE_C", dir.path());
      WriteHostFile(dir / "list.bbs", kOld);
      FailNth(point, n);
      bool ok = Replace();
      ClearFaults();
      EXPECT_TRUE(*ReadHostFile(dir / "list.bbs") == (ok ? kNew : kOld)) << static_cast<int>(point) << " n " << n;
      auto backup = ReadHostFile(dir / "list.bak");
      if (backup) {
        EXPECT_EQ(*backup, kOld);
      }
      std::vector<std::string> expected = backup ? std::vector<std::string>{"list.bak", "list.bbs"}
                                                 : std::vector<std::string>{"list.bbs"};
      EXPECT_EQ(Entries(dir.path()), expected) << "temporary file left behind";
    }
  }
}

TEST(Win32ReplacementFile, CrashAtAnyStepLeavesACompleteFile) {
  for (int step = 1; step <= 4; ++step) {
    TempDir dir;
    CrashDrive drive(dir);  // the child replaces this directory's list, not one of its own
    WriteHostFile(dir / "list.bbs", kOld);
    EXPECT_EXIT(
        {
          CrashAtStep(step);
          Replace();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(86), "")
        << "step " << step;
    std::string now = *ReadHostFile(dir / "list.bbs");
    EXPECT_TRUE(now == kOld || now == kNew) << "step " << step;
    auto backup = ReadHostFile(dir / "list.bak");
    if (backup) {
      EXPECT_EQ(*backup, kOld) << "step " << step;
    }
  }
}

TEST(Win32ReplacementFile, KeepsTheListsSpellingAndReplacesTheOldBackup) {
  TempDir dir;
  ScopedEnv drive("TALY_DRIVE_C", dir.path());
  WriteHostFile(dir / "LIST.BBS", kOld);
  WriteHostFile(dir / "List.Bak", "older backup\r\n");
  ASSERT_TRUE(Replace());
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"LIST.BBS", "List.Bak"}));
  EXPECT_TRUE(*ReadHostFile(dir / "LIST.BBS") == kNew);
  EXPECT_EQ(*ReadHostFile(dir / "List.Bak"), kOld);
  ReplacementFile fresh;
  ASSERT_TRUE(fresh.Begin("c:\\new.dat"));
  ASSERT_TRUE(fresh.Write("x"));
  ASSERT_TRUE(fresh.Commit());
  EXPECT_EQ(*ReadHostFile(dir / "new.dat"), "x");
}

// The BBS may hold a list open while the counter is raised; Windows then refuses
// to replace it, and the run must keep the list as it was rather than lose it.
TEST(Win32ReplacementFile, ListHeldOpenByAnotherProgramIsLeftAlone) {
  TempDir dir;
  ScopedEnv drive("TALY_DRIVE_C", dir.path());
  WriteHostFile(dir / "list.bbs", kOld);
  InputFile holder;
  ASSERT_EQ(holder.Open("c:\\list.bbs", Share::DenyWrite), OpenResult::Ok);
  EXPECT_FALSE(Replace());
  holder.Close();
  EXPECT_EQ(*ReadHostFile(dir / "list.bbs"), kOld);
  auto backup = ReadHostFile(dir / "list.bak");
  if (backup) {
    EXPECT_EQ(*backup, kOld);
  }
  for (const std::string& name : Entries(dir.path())) {
    EXPECT_TRUE(name == "list.bbs" || name == "list.bak") << name;
  }
}

TEST(Win32ReplacementFile, ReadOnlyListIsReplacedAndStaysReadOnly) {
  TempDir dir;
  ScopedEnv drive("TALY_DRIVE_C", dir.path());
  WriteHostFile(dir / "list.bbs", kOld);
  ASSERT_TRUE(::SetFileAttributesA((dir / "list.bbs").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(Replace());
  EXPECT_TRUE(*ReadHostFile(dir / "list.bbs") == kNew);
  DWORD attributes = ::GetFileAttributesA((dir / "list.bbs").c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  ::SetFileAttributesA((dir / "list.bbs").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32ReplacementFile, AbandonLeavesTargetAlone) {
  TempDir dir;
  ScopedEnv drive("TALY_DRIVE_C", dir.path());
  WriteHostFile(dir / "list.bbs", kOld);
  {
    ReplacementFile file;
    ASSERT_TRUE(file.Begin("c:\\list.bbs"));
    file.Write("half");
  }
  EXPECT_EQ(*ReadHostFile(dir / "list.bbs"), kOld);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"list.bbs"});
}

}  // namespace
}  // namespace taly::platform
