// The replacement file on POSIX hosts: the new file keeps the old one's
// permission bits, what is appended to the old one just before the rename
// reaches the new one, and the old backups a group replaces are all let go of
// by the time its commit returns.
#include "platform/replacement_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/background_close_posix.h"
#include "platform/files.h"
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

// The old backups are closed on threads of their own: none is still held open
// and no closing thread still runs once the commit is over, and each backup is
// the list as it was, also where an older backup had another name that keeps
// its content.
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
  EXPECT_FALSE(ClosingInBackground());
  for (int i = 0; i < lists; ++i) {
    EXPECT_EQ(taly::testing::ReadHostFile(dir / ("l" + std::to_string(i) + ".bbs")), "new " + std::to_string(i));
    EXPECT_EQ(taly::testing::ReadHostFile(dir / ("l" + std::to_string(i) + ".bak")), "list " + std::to_string(i));
  }
  EXPECT_EQ(taly::testing::ReadHostFile(dir / "kept"), "older 7");
}

// How many of the file's pages the system holds in memory.
std::size_t ResidentPages(const std::string& host, std::size_t size) {
  int fd = ::open(host.c_str(), O_RDONLY);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return 0;
  std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((size + page - 1) / page);
  ::mincore(map, size, resident.data());
  ::munmap(map, size);
  std::size_t count = 0;
  for (unsigned char r : resident) count += r & 1;
  return count;
}

// An old backup about to be replaced gives up the memory of its cached pages
// before the new list is written (where the file system keeps a page cache),
// and keeps its bytes; a missing one is no error.
TEST(PosixFiles, AnOldBackupLetsItsCachedPagesGoAndKeepsItsBytes) {
  TempDriveC dir;
  const std::string bytes(4 << 20, 'b');
  WriteHostFile(dir / "list.bak", bytes);
  struct statfs fs;
  ASSERT_EQ(::statfs(dir.path().c_str(), &fs), 0);
  int fd = ::open((dir / "list.bak").c_str(), O_RDONLY);
  ASSERT_EQ(::fsync(fd), 0);  // clean pages, which can go at once
  ::close(fd);
  ASSERT_EQ(taly::testing::ReadHostFile(dir / "list.bak"), bytes);
  std::size_t before = ResidentPages(dir / "list.bak", bytes.size());
  LetCachedPagesGo("c:\\list.bak");
  LetCachedPagesGo("c:\\missing.bak");
  if (fs.f_type != 0x01021994 /* tmpfs: its pages are the file */) {
    EXPECT_GT(before, 0u);
    EXPECT_EQ(ResidentPages(dir / "list.bak", bytes.size()), 0u);
  }
  EXPECT_EQ(taly::testing::ReadHostFile(dir / "list.bak"), bytes);
}

// Fresh memory of megabytes is given its pages at once, and a file of
// megabytes read into such memory is read whole, whatever the string held.
TEST(PosixFiles, FreshMemoryIsReadyAtOnceAndALargeFileIsReadWhole) {
  const std::size_t size = std::size_t{8} << 20;
  long page = ::sysconf(_SC_PAGESIZE);
  auto resident = [&](const std::string& room) {
    auto start = (reinterpret_cast<std::uintptr_t>(room.data()) + page - 1) / page * page;
    std::size_t pages = (size - 2 * static_cast<std::size_t>(page)) / static_cast<std::size_t>(page);
    std::vector<unsigned char> in(pages);
    EXPECT_EQ(::mincore(reinterpret_cast<void*>(start), pages * page, in.data()), 0);
    std::size_t count = 0;
    for (unsigned char c : in) count += c & 1;
    return count;
  };
  std::string untouched, readied;
  untouched.reserve(size);
  readied.reserve(size);
  ReadyFreshMemory(readied.data(), readied.capacity());
  EXPECT_LT(resident(untouched), resident(readied));
  EXPECT_EQ(resident(readied), (size - 2 * static_cast<std::size_t>(page)) / static_cast<std::size_t>(page));

  TempDriveC dir;
  std::string bytes(size + 5, 'x');
  for (std::size_t i = 0; i < bytes.size(); i += 4093) bytes[i] = static_cast<char>('a' + i % 26);
  WriteHostFile(dir / "list.bbs", bytes);
  std::string read = "what the string held before";
  ASSERT_EQ(ReadWholeFile("c:\\list.bbs", Share::DenyNone, read), OpenResult::Ok);
  EXPECT_EQ(read, bytes);
}

}  // namespace
}  // namespace taly::platform
