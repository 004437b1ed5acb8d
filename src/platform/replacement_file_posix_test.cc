// The replacement file on POSIX hosts: the new file keeps the old one's
// permission bits, and what is appended to the old one just before the rename
// reaches the new one.
#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <utility>

#include "platform/replacement_file_test_support.h"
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

}  // namespace
}  // namespace taly::platform
