// Host path resolution: drive map, Wine fallback, unmapped drives, case-insensitive
// lookup, and names kept when a file is rewritten.
#include "platform/host_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/replacement_file.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::ScopedEnv;
using taly::testing::TempDir;
using taly::testing::TempDriveC;

// The drive letter is raised to a capital before the variable name is built, so c: and C: both
// read TALY_DRIVE_C.
TEST(HostPaths, DriveMapVariableAndBackslashes) {
  TempDriveC dir;
  taly::testing::WriteHostFile(dir / "files/area1/files.bbs", "x");
  std::string host;
  ASSERT_TRUE(ToHostPath("c:\\files\\area1\\files.bbs", host));
  EXPECT_EQ(host, dir.path() + "/files/area1/files.bbs");
  // A path that ends in a separator has no file part, so it takes the full component walk; the
  // walk drops the empty last piece and ToHostPath puts the slash back at the end.
  ASSERT_TRUE(ToHostPath("C:\\files\\", host));
  EXPECT_EQ(host, dir.path() + "/files/");
}

// With no variable set, HostDriveRoot looks for dosdevices/d: under the prefix. Its stat follows
// the link to prove a directory is there, yet the root stays the link's own path, which is why the
// expected path still holds "dosdevices/d:". x.log exists in no spelling and keeps the one given.
TEST(HostPaths, WinePrefixWhenVariableUnset) {
  TempDir dir;
  taly::testing::MakeHostDirs(dir / "prefix/drive_d/bbs");
  std::filesystem::create_directories(dir / "prefix/dosdevices");
  // The relative target counts from dosdevices, so it leads to prefix/drive_d.
  std::filesystem::create_directory_symlink("../drive_d", dir / "prefix/dosdevices/d:");
  ScopedEnv unset("TALY_DRIVE_D", std::nullopt);
  ScopedEnv prefix("WINEPREFIX", dir / "prefix");
  std::string host;
  ASSERT_TRUE(ToHostPath("d:\\bbs\\x.log", host));
  EXPECT_EQ(host, dir.path() + "/prefix/dosdevices/d:/bbs/x.log");
}

// Both sources must be ruled out: without a WINEPREFIX of its own, the test would fall back to
// .wine under HOME, where the machine running it may have a q: drive.
TEST(HostPaths, UnmappedDriveNamesTheVariable) {
  TempDir dir;
  ScopedEnv unset("TALY_DRIVE_Q", std::nullopt);
  ScopedEnv prefix("WINEPREFIX", dir / "noprefix");
  std::string host;
  EXPECT_FALSE(ToHostPath("q:\\max\\max.log", host));
  EXPECT_NE(LastErrorText().find("TALY_DRIVE_Q"), std::string::npos);
  InputFile file;
  EXPECT_EQ(file.Open("q:\\max\\max.log", Share::DenyNone), OpenResult::Failed);
}

// "files" is found as "Files" only by reading the directory, since neither the exact name nor
// "FILES" exists. "FILES.BBS" is found by the probe for capitals. The host file system must tell
// case apart, or the three files would be one.
TEST(HostPaths, CaseIgnoredExactSpellingFirstThenByteOrder) {
  TempDriveC dir;
  taly::testing::WriteHostFile(dir / "Files/FILES.BBS", "upper");
  taly::testing::WriteHostFile(dir / "Files/Files.bbs", "mixed");
  std::string host;
  ASSERT_TRUE(ToHostPath("c:\\files\\files.bbs", host));
  EXPECT_EQ(host, dir.path() + "/Files/FILES.BBS");  // "FILES.BBS" < "Files.bbs"
  // The same program path must now give another answer, so this holds only while no spelling is
  // remembered between the two calls.
  taly::testing::WriteHostFile(dir / "Files/files.bbs", "exact");
  ASSERT_TRUE(ToHostPath("c:\\files\\files.bbs", host));
  EXPECT_EQ(host, dir.path() + "/Files/files.bbs");
  ASSERT_TRUE(ToHostPath("c:\\files\\new.txt", host));
  EXPECT_EQ(host, dir.path() + "/Files/new.txt");
}

TEST(HostPaths, RewrittenFileKeepsItsHostName) {
  TempDriveC dir;
  taly::testing::WriteHostFile(dir / "AREA/FILES.BBS", "old\r\n");
  ReplacementFile file;
  ASSERT_TRUE(file.Begin("c:\\area\\files.bbs"));
  ASSERT_TRUE(file.Write("new\r\n"));
  ASSERT_TRUE(file.Commit("c:\\area\\files.bak"));
  EXPECT_EQ(*taly::testing::ReadHostFile(dir / "AREA/FILES.BBS"), "new\r\n");
  EXPECT_EQ(*taly::testing::ReadHostFile(dir / "AREA/files.bak"), "old\r\n");
  // Just the new file and its backup remain; a leftover working file would make it 3.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "AREA"), std::filesystem::directory_iterator()), 2);
}

// The directory AAA.ZIP matches the pattern and would sort first, so finding Alpha.zip shows that
// directories are passed over.
TEST(HostPaths, FindFirstMatchTakesOrdinaryFilesInNameOrder) {
  TempDriveC dir;
  taly::testing::WriteHostFile(dir / "f/ZETA.ZIP", "z");
  taly::testing::WriteHostFile(dir / "f/Alpha.zip", "a");
  taly::testing::MakeHostDirs(dir / "f/AAA.ZIP");
  auto found = FindFirstMatch("c:\\f\\*.zip");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "Alpha.zip");
  EXPECT_FALSE(FindFirstMatch("c:\\f\\*.arj"));
  EXPECT_EQ(FindFirstMatch("c:\\f\\zeta.zip")->name, "ZETA.ZIP");
}

TEST(Files, MissingIsToldApartFromUnreadable) {
  TempDriveC dir;
  InputFile file;
  EXPECT_EQ(file.Open("c:\\none.dat", Share::DenyNone), OpenResult::Missing);
  EXPECT_EQ(file.Open("c:\\nodir\\none.dat", Share::DenyNone), OpenResult::Missing);
  taly::testing::MakeHostDirs(dir / "adir");
  // Something is there but cannot be opened as a file, so the answer is not Missing.
  EXPECT_EQ(file.Open("c:\\adir", Share::DenyNone), OpenResult::Failed);
}

// The size read at the open answers Size() only until the file is read, moved
// in or closed: after that each answer is the file's size then.
TEST(Files, SizeFollowsTheFileOnceReadOrMovedIn) {
  TempDriveC dir;
  taly::testing::WriteHostFile(dir / "grows.log", "12345");
  // The stream closes when the lambda returns, so the bytes are in the file before the next Size
  // call.
  auto append = [&](const char* bytes) {
    std::ofstream out(dir / "grows.log", std::ios::binary | std::ios::app);
    out << bytes;
  };
  InputFile file;
  ASSERT_EQ(file.Open("c:\\grows.log", Share::DenyNone), OpenResult::Ok);
  std::uint64_t size = 0;
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, 5u);
  append("678");
  char buffer[2];
  // This read ends the use of the size taken at the open: 5 + 3 bytes gives 8.
  ASSERT_EQ(file.Read(buffer, sizeof buffer), 2);
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, 8u);
  append("90");
  ASSERT_TRUE(file.Seek(0));
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, 10u);

  taly::testing::WriteHostFile(dir / "short.log", "1");
  InputFile other;
  ASSERT_EQ(other.Open("c:\\short.log", Share::DenyNone), OpenResult::Ok);
  // The size must now come from short.log, with nothing kept from the file held before.
  file = std::move(other);
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, 1u);
  file.Close();
  taly::testing::WriteHostFile(dir / "grows.log", "abc");
  ASSERT_EQ(file.Open("c:\\grows.log", Share::DenyNone), OpenResult::Ok);
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, 3u);
}

}  // namespace
}  // namespace taly::platform
