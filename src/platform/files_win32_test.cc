// The Win32 file services: substituted drives, missing versus unreadable files,
// the sharing modes, text-mode appending, time stamps, and wildcard lookups.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "platform/directory_index.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/replacement_file.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::MakeHostDirs;
using taly::testing::ReadHostFile;
using taly::testing::ScopedEnv;
using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

TEST(Win32Files, SubstitutedDriveAndTheSystemsCaseInsensitivity) {
  TempDriveC dir;
  WriteHostFile(dir / "Files/Area1/FILES.BBS", "list");
  std::string bytes;
  // A failed open returns before bytes is touched, so from the second pass on the old "list" would
  // still satisfy the content check; the check of the result is what catches it.
  for (const char* path : {"c:\\files\\area1\\files.bbs", "C:\\FILES\\AREA1\\FILES.BBS", "c:/files/area1/files.bbs"}) {
    EXPECT_EQ(ReadWholeFile(path, Share::DenyNone, bytes), OpenResult::Ok) << path;
    EXPECT_EQ(bytes, "list") << path;
  }
  EXPECT_TRUE(FileExists("c:\\files\\area1\\Files.Bbs"));
  EXPECT_FALSE(FileExists("c:\\files\\area1\\files.bak"));
}

TEST(Win32Files, MissingIsToldApartFromUnreadable) {
  TempDriveC dir;
  InputFile file;
  EXPECT_EQ(file.Open("c:\\none.dat", Share::DenyNone), OpenResult::Missing);
  EXPECT_EQ(file.Open("c:\\nodir\\none.dat", Share::DenyNone), OpenResult::Missing);
  MakeHostDirs(dir / "adir");
  // CreateFile refuses a directory opened without backup semantics with an access error, which is
  // neither of the two "not found" codes and so counts as Failed.
  EXPECT_EQ(file.Open("c:\\adir", Share::DenyNone), OpenResult::Failed);
  DWORD drives = ::GetLogicalDrives();
  // Bit 0 of the mask stands for A, so Y is bit 24. The first free letter from Y down to E is
  // tried; Windows may report its path as not found too, and only the drive type query in
  // ClassifyOpenFailure turns that into Failed.
  for (char letter = 'Y'; letter > 'D'; --letter) {
    if ((drives & (1u << (letter - 'A'))) != 0) continue;
    std::string path = std::string(1, letter) + ":\\taly.ctl";
    EXPECT_EQ(file.Open(path, Share::DenyNone), OpenResult::Failed) << path;
    break;
  }
}

// What a second opener may do while the first holds the file with a sharing mode.
TEST(Win32Files, SharingModesOfTheHolder) {
  struct Case {
    Share holder;
    bool otherCanRead;
    bool otherCanWrite;
  };
  const Case cases[] = {
      {Share::DenyNone, true, true},
      {Share::DenyWrite, true, false},
      {Share::DenyReadWrite, false, false},
  };
  TempDriveC dir;
  WriteHostFile(dir / "files.bbs", "x");
  for (const Case& c : cases) {
    InputFile holder;
    ASSERT_EQ(holder.Open("c:\\files.bbs", c.holder), OpenResult::Ok);
    InputFile other;
    // This opener denies nothing itself, so the outcome depends on the holder's mode alone.
    OpenResult read = other.Open("c:\\files.bbs", Share::DenyNone);
    EXPECT_EQ(read, c.otherCanRead ? OpenResult::Ok : OpenResult::Failed) << static_cast<int>(c.holder);
    other.Close();
    // Read and write access are asked for in one open, so a holder that denies either makes it
    // fail.
    EXPECT_EQ(CanOpenReadWrite("c:\\files.bbs"), c.otherCanWrite) << static_cast<int>(c.holder);
  }
}

TEST(Win32Files, TextAppendWritesCrLfAndKeepsWhatWasThere) {
  TempDriveC dir;
  WriteHostFile(dir / "taly.log", "old\r\n");
  {
    AppendFile text;
    ASSERT_TRUE(text.Open("c:\\taly.log", true));
    text.Write("one\ntwo\n");
    // Written bytes wait in the buffer until a flush or close; closing here puts them in the file
    // ahead of those of the second handle. The end of the block does the same for "raw" before the
    // file is read back.
    text.Close();
    AppendFile binary;
    ASSERT_TRUE(binary.Open("c:\\taly.log", false));
    binary.Write("raw\n");
  }
  EXPECT_EQ(*ReadHostFile(dir / "taly.log"), "old\r\none\r\ntwo\r\nraw\n");
  AppendFile created;
  EXPECT_TRUE(created.Open("c:\\new.log", true));
  // Open closes the file held before it tries the new path. A missing file is created, a missing
  // directory is not.
  EXPECT_FALSE(created.Open("c:\\nodir\\new.log", true));
}

// The inverse of ToUnixTime: 1000000000 becomes 12644473600 seconds since 1601, times 10000000
// steps.
FILETIME FileTimeOf(std::uint64_t unixSeconds) {
  ULARGE_INTEGER v;
  v.QuadPart = (unixSeconds + 11644473600ULL) * 10000000ULL;
  return FILETIME{v.LowPart, v.HighPart};
}

// Returns void because the ASSERT macros need it; a failed one leaves only this helper, and the
// calling test runs on.
void SetStamps(const std::string& hostPath, std::uint64_t written, std::uint64_t accessed) {
  HANDLE h = ::CreateFileA(hostPath.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME w = FileTimeOf(written), a = FileTimeOf(accessed);
  // SetFileTime takes creation, access, then write time; the null leaves the creation time alone.
  ASSERT_TRUE(::SetFileTime(h, nullptr, &a, &w));
  ::CloseHandle(h);
}

TEST(Win32Files, QueryGivesSizeAndBothStamps) {
  TempDriveC dir;
  WriteHostFile(dir / "foo.zip", std::string(3000, 'z'));
  // The two stamps differ so that swapped fields would show.
  SetStamps(dir / "foo.zip", 1000000000, 1073741824);
  FileInfo info;
  ASSERT_EQ(QueryFile("c:\\FOO.ZIP", info), OpenResult::Ok);
  EXPECT_EQ(info.size, 3000u);
  EXPECT_EQ(info.lastWrite, 1000000000);
  EXPECT_EQ(info.lastAccess, 1073741824);
  EXPECT_EQ(QueryFile("c:\\bar.zip", info), OpenResult::Missing);
}

// The same answers from a fresh search and from the listing a scope keeps.
TEST(Win32Files, FindFirstMatchTakesOrdinaryFilesInNameOrder) {
  TempDriveC dir;
  WriteHostFile(dir / "f/ZETA.ZIP", "z");
  WriteHostFile(dir / "f/Alpha.zip", "a");
  WriteHostFile(dir / "f/alpha.zipper", "long extension");
  // Sorts ahead of Alpha.zip, so it would be the answer if directories counted.
  MakeHostDirs(dir / "f/AAA.ZIP");
  SetStamps(dir / "f/Alpha.zip", 1000000000, 1000000000);
  for (bool scoped : {false, true}) {
    std::optional<DirectoryIndexScope> scope;
    if (scoped) scope.emplace();
    auto found = FindFirstMatch("c:\\f\\*.zip");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Alpha.zip");
    // Both sides go through DosStamp, so the machine's time zone does not matter.
    DirEntry expected = DosStamp(1000000000);
    EXPECT_EQ(found->dosDate, expected.dosDate);
    EXPECT_EQ(found->dosTime, expected.dosTime);
    EXPECT_FALSE(FindFirstMatch("c:\\f\\*.arj"));
    EXPECT_FALSE(FindFirstMatch("c:\\f\\*.zi"));
    EXPECT_EQ(FindFirstMatch("c:\\f\\zeta.zip")->name, "ZETA.ZIP");
    EXPECT_EQ(FindFirstMatch("c:\\f\\?lpha.zipp*")->name, "alpha.zipper");
    EXPECT_FALSE(FindFirstMatch("c:\\nodir\\*.zip"));
  }
}

TEST(Win32Files, ScopeKeepsOneListingADirectoryUntilTheProgramChangesAFile) {
  TempDriveC dir;
  WriteHostFile(dir / "f/BETA.ZIP", "b");
  DirectoryIndexScope scope;
  EXPECT_EQ(FindFirstMatch("c:\\f\\*.zip")->name, "BETA.ZIP");
  WriteHostFile(dir / "f/AARDVARK.ZIP", "behind the listing's back");
  // AARDVARK.ZIP would come first in a new search; BETA.ZIP shows that the kept listing answered,
  // for the directory's other spelling too.
  EXPECT_EQ(FindFirstMatch("C:\\F\\*.ZIP")->name, "BETA.ZIP");
  ReplacementFile file;
  ASSERT_TRUE(file.Begin("c:\\f\\alpha.zip"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(FindFirstMatch("c:\\f\\*.zip")->name, "AARDVARK.ZIP");
  ASSERT_TRUE(RemoveFile("c:\\f\\aardvark.zip"));
  // Names compare by character code: "B" (66) comes before the "a" (97) of alpha.zip, committed
  // above.
  EXPECT_EQ(FindFirstMatch("c:\\f\\*.zip")->name, "BETA.ZIP");
  AppendFile log;
  // Opening alone creates the file and drops the listings; nothing need be written.
  ASSERT_TRUE(log.Open("c:\\f\\ALOG.ZIP", true));
  EXPECT_EQ(FindFirstMatch("c:\\f\\*.zip")->name, "ALOG.ZIP");
}

TEST(Win32Process, EnvironmentAndOwnPath) {
  ScopedEnv set("TALY_TEST_VALUE", "c:\\bbs");
  EXPECT_EQ(GetEnvironment("TALY_TEST_VALUE"), "c:\\bbs");
  ScopedEnv unset("TALY_TEST_VALUE", std::nullopt);
  EXPECT_FALSE(GetEnvironment("TALY_TEST_VALUE"));
  std::string self = ProgramPath(nullptr);
  // Stops the test on a shorter path, where size() - 4 below would wrap around and substr would
  // throw.
  ASSERT_GE(self.size(), 4u);
  EXPECT_EQ(self.substr(1, 2), ":\\");
  EXPECT_EQ(self.substr(self.size() - 4), ".exe");
}

}  // namespace
}  // namespace taly::platform
