// The replacement file on Win32: a list held open by another program is left
// alone, and a read-only list stays read-only.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/replacement_file.h"
#include "platform/replacement_file_test_support.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::HostDirectoryNames;
using taly::testing::ReadHostFile;
using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

using replacement_testing::kNew;
using replacement_testing::kOld;
using replacement_testing::Replace;

// The BBS may hold a list open while the counter is raised; Windows then refuses
// to replace it, and the run must keep the list as it was rather than lose it.
TEST(Win32ReplacementFile, ListHeldOpenByAnotherProgramIsLeftAlone) {
  TempDriveC dir;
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
  for (const std::string& name : HostDirectoryNames(dir.path())) {
    EXPECT_TRUE(name == "list.bbs" || name == "list.bak") << name;
  }
}

TEST(Win32ReplacementFile, ReadOnlyListIsReplacedAndStaysReadOnly) {
  TempDriveC dir;
  WriteHostFile(dir / "list.bbs", kOld);
  ASSERT_TRUE(::SetFileAttributesA((dir / "list.bbs").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(Replace());
  EXPECT_TRUE(*ReadHostFile(dir / "list.bbs") == kNew);
  DWORD attributes = ::GetFileAttributesA((dir / "list.bbs").c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  // The next run replaces the backup that this one kept of the read-only list.
  ASSERT_TRUE(Replace());
  EXPECT_TRUE(*ReadHostFile(dir / "list.bak") == kNew);
  EXPECT_NE(::GetFileAttributesA((dir / "list.bbs").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ::SetFileAttributesA((dir / "list.bbs").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace taly::platform
