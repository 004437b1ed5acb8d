// The replacement file on POSIX hosts: the new file keeps the old one's
// permission bits, what is appended to the old one just before the rename
// reaches the new one, and the old backups a group replaces are all let go of
// by the time its commit returns.
#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/replacement_file_test_support.h"
#include "platform/replacement_group.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

using replacement_testing::kOld;
using replacement_testing::Replace;

TEST(PosixReplacementFile, KeepsPermissionBits) {
  TempDriveC dir;
  WriteHostFile(dir / "list.bbs", kOld);
  ::chmod((dir / "list.bbs").c_str(), 0640);
  ASSERT_TRUE(Replace());
  struct stat st;
  ASSERT_EQ(::stat((dir / "list.bbs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Bytes appended to the old list after its last look and before the rename
// (by a program that opened it before) land in the old file, which the backup
// still is: they are appended to the new list.
TEST(PosixReplacementFile, BytesAppendedToTheOldListJustBeforeTheRenameReachTheNewOne) {
  TempDriveC dir;
  WriteHostFile(dir / "list.bbs", kOld);
  ReplacementFile file;
  ASSERT_TRUE(file.Begin("c:\\list.bbs"));
  ASSERT_TRUE(file.Write("new content\r\n"));
  const std::string upload = "UPLOAD.ZIP  New\r\n";
  bool appended = false;
  file.ReplaceOnlyIf([&](bool, std::string_view bytes) -> std::optional<std::size_t> {
    if (bytes.substr(0, kOld.size()) != kOld) return std::nullopt;
    if (std::exchange(appended, true)) return kOld.size();
    std::FILE* old = std::fopen((dir / "list.bbs").c_str(), "ab");
    std::fwrite(upload.data(), 1, upload.size(), old);
    std::fclose(old);
    return kOld.size();
  });
  ASSERT_TRUE(file.Commit("c:\\list.bak"));
  EXPECT_EQ(taly::testing::ReadHostFile(dir / "list.bbs"), "new content\r\n" + upload);
  EXPECT_EQ(taly::testing::ReadHostFile(dir / "list.bak"), kOld + upload);
}

// The old backups are closed on a thread of their own: none is still held
// open once the commit is over, and each backup is the list as it was, also
// where an older backup had another name that keeps its content.
TEST(PosixReplacementFile, AGroupHoldsNoOldBackupOpenOnceItsCommitReturns) {
  TempDriveC dir;
  const int lists = 200;
  for (int i = 0; i < lists; ++i) {
    WriteHostFile(dir / ("l" + std::to_string(i) + ".bbs"), "list " + std::to_string(i));
    WriteHostFile(dir / ("l" + std::to_string(i) + ".bak"), "older " + std::to_string(i));
  }
  ASSERT_EQ(::link((dir / "l7.bak").c_str(), (dir / "kept").c_str()), 0);
  auto openFiles = [] {
    auto it = std::filesystem::directory_iterator("/proc/self/fd");
    return std::distance(it, std::filesystem::directory_iterator());
  };
  std::ptrdiff_t before = openFiles();
  ReplacementGroup group;
  for (int i = 0; i < lists; ++i) {
    ReplacementFile file;
    ASSERT_TRUE(file.Begin("c:\\l" + std::to_string(i) + ".bbs"));
    ASSERT_TRUE(file.Write("new " + std::to_string(i)));
    group.Add(std::move(file), "c:\\l" + std::to_string(i) + ".bak");
  }
  ASSERT_EQ(group.Commit(), GroupCommitResult::AllReplaced);
  EXPECT_EQ(openFiles(), before);
  for (int i = 0; i < lists; ++i) {
    EXPECT_EQ(taly::testing::ReadHostFile(dir / ("l" + std::to_string(i) + ".bbs")), "new " + std::to_string(i));
    EXPECT_EQ(taly::testing::ReadHostFile(dir / ("l" + std::to_string(i) + ".bak")), "list " + std::to_string(i));
  }
  EXPECT_EQ(taly::testing::ReadHostFile(dir / "kept"), "older 7");
}

}  // namespace
}  // namespace taly::platform
