// The replacement file on POSIX hosts: the new file keeps the old one's
// permission bits.
#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace taly::platform
