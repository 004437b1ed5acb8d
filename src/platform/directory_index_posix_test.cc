// The directory index against the lookups that read every directory afresh: on
// random trees of case variants, with the program's own creates, replacements
// (with and without a look at the target right before the rename), backups,
// appends and deletes in between, every lookup gives what a fresh read gives.
#include "platform/directory_index_posix.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "platform/directory_index.h"
#include "platform/fault_injection.h"
#include "platform/files.h"
#include "platform/host_paths.h"
#include "platform/replacement_file.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::TempDir;
using taly::testing::TempDriveC;

// Case variants of a few names, as files and as directories.
const char* const kDirs[] = {"sub", "SUB", "Sub"};
const char* const kBases[] = {"ab", "Ab", "aB", "AB", "abc"};
const char* const kExtensions[] = {"", ".zip", ".ZIP", ".bak"};

std::string Describe(const std::optional<DirEntry>& entry) {
  if (!entry) return "none";
  return entry->name + " " + std::to_string(entry->dosDate) + " " + std::to_string(entry->dosTime);
}

std::string Describe(OpenResult result, const FileInfo& info) {
  if (result != OpenResult::Ok) return result == OpenResult::Missing ? "missing" : "failed";
  return std::to_string(info.size) + " " + std::to_string(info.lastWrite);
}

class RandomTree {
 public:
  RandomTree(const TempDir& dir, unsigned seed) : dir_(dir), rng_(seed) {
    for (const char* sub : kDirs) {
      if (Chance(2)) continue;
      taly::testing::MakeHostDirs(dir_ / sub);
      for (int i = 0; i < 6; ++i) WriteOld(std::string(sub) + "/" + Pick(kBases) + Pick(kExtensions));
      std::string zipDir = dir_ / (std::string(sub) + "/" + Pick(kBases) + ".zip");
      if (Chance(3) && !std::filesystem::exists(zipDir)) taly::testing::MakeHostDirs(zipDir);
    }
    for (int i = 0; i < 4; ++i) WriteOld(std::string(Pick(kBases)) + Pick(kExtensions));
  }

  bool Chance(int oneIn) { return std::uniform_int_distribution<int>(0, oneIn - 1)(rng_) == 0; }

  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng_)];
  }

  // A program path in random case: a name, or one in a directory, now and then missing.
  std::string ProgramPath(const char* extension = nullptr) {
    std::string name = std::string(Pick(kBases)) + (extension ? extension : Pick(kExtensions));
    if (Chance(6)) name = "zz" + name;
    std::string path = Chance(4) ? name : std::string(Pick(kDirs)) + "\\" + name;
    for (char& c : path) {
      if (Chance(3)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return "c:\\" + path;
  }

  // A pattern for a wildcard lookup: a name with "?" or "*" in it, or a plain one.
  std::string Pattern() {
    std::string path = ProgramPath();
    std::size_t nameStart = path.find_last_of('\\') + 1;
    switch (std::uniform_int_distribution<int>(0, 3)(rng_)) {
      case 0:
        return path.substr(0, nameStart) + "*.zip";
      case 1:
        return path.substr(0, nameStart) + "a*";
      case 2:
        if (path.size() > nameStart + 1) path[nameStart + 1] = '?';
        return path;
      default:
        return path;
    }
  }

 private:
  // A file with an old stamp, so that a replacement shows in the stamps.
  void WriteOld(const std::string& name) {
    std::string host = dir_ / name;
    if (std::filesystem::is_directory(host)) return;
    taly::testing::WriteHostFile(host, name);
    struct utimbuf old{};
    old.actime = old.modtime = 1000000000 + std::uniform_int_distribution<int>(0, 1000000)(rng_);
    ::utime(host.c_str(), &old);
  }

  const TempDir& dir_;
  std::mt19937 rng_;
};

// Runs the lookup in the index and afresh and expects the same outcome.
template <typename Lookup>
void ExpectAgrees(Lookup lookup, const std::string& what) {
  auto indexed = lookup();
  DirectoryIndexBypass bypass;
  EXPECT_EQ(indexed, lookup()) << what;
}

void LookUpEverything(RandomTree& tree, const std::string& where) {
  std::string path = tree.ProgramPath();
  ExpectAgrees(
      [&] {
        std::string host;
        return ToHostPath(path, host) ? host : std::string("unmapped");
      },
      where + " ToHostPath " + path);
  ExpectAgrees([&] { return FileExists(path); }, where + " FileExists " + path);
  ExpectAgrees([&] { return SpelledName(path).value_or("none"); }, where + " SpelledName " + path);
  ExpectAgrees([&] { return CanOpenReadWrite(path); }, where + " CanOpenReadWrite " + path);
  ExpectAgrees(
      [&] {
        FileInfo info;
        OpenResult result = QueryFile(path, info);
        return Describe(result, info);
      },
      where + " QueryFile " + path);
  std::string pattern = tree.Pattern();
  ExpectAgrees([&] { return Describe(FindFirstMatch(pattern)); }, where + " FindFirstMatch " + pattern);
}

// What a list's replacement asks of its target right before the rename, so
// that the rename follows a look that found the target, or found none: here
// whatever the look finds may be replaced.
std::optional<std::size_t> AnyTarget(bool /*exists*/, std::string_view bytes) { return bytes.size(); }

// One of the program's own changes to the tree; a replacement may stay open (its
// temporary file in place) until a later step.
void ChangeTree(RandomTree& tree, std::unique_ptr<ReplacementFile>& open, int step) {
  if (open) {
    if (tree.Chance(4)) {
      open->Abandon();
    } else {
      open->Commit(tree.Chance(2) ? tree.ProgramPath(".bak") : std::string());
    }
    open.reset();
    return;
  }
  switch (step % 3) {
    case 0:
      open = std::make_unique<ReplacementFile>();
      if (!open->Begin(tree.ProgramPath(tree.Chance(2) ? ".zip" : ""))) open.reset();
      if (open) open->Write("new content " + std::to_string(step));
      if (open && tree.Chance(2)) open->ReplaceOnlyIf(AnyTarget);
      break;
    case 1:
      RemoveFile(tree.ProgramPath());
      break;
    default: {
      AppendFile file;
      if (file.Open(tree.ProgramPath(), false)) file.Write("appended");
    }
  }
}

TEST(DirectoryIndex, AgreesWithFreshReadsAcrossTheProgramsOwnChanges) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    TempDriveC dir;
    RandomTree tree(dir, seed);
    DirectoryIndexScope scope;
    std::unique_ptr<ReplacementFile> open;
    for (int step = 0; step < 60; ++step) {
      std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      LookUpEverything(tree, where);
      LookUpEverything(tree, where);
      ChangeTree(tree, open, step);
    }
  }
}

// A backup made where none was is a new name (a spelling of a case variant
// looked up while it was missing must go); an old backup replaced by the new
// one leaves the names, and the spellings found, as they were.
TEST(DirectoryIndex, SpellingsFollowABackupMadeOrReplaced) {
  TempDriveC dir;
  taly::testing::WriteHostFile(dir / "a/FILES.BBS", "first");
  taly::testing::MakeHostDirs(dir / "b");
  DirectoryIndexScope scope;
  std::string host;
  ASSERT_TRUE(ToHostPath("c:\\a\\FILES.BAK", host));
  EXPECT_EQ(host, dir / "a/FILES.BAK");
  for (const char* content : {"second", "third"}) {
    ReplacementFile file;
    ASSERT_TRUE(file.Begin("c:\\a\\files.bbs"));
    ASSERT_TRUE(file.Write(content));
    ASSERT_TRUE(file.Commit("c:\\a\\files.bak"));
    ASSERT_TRUE(ToHostPath("c:\\a\\FILES.BAK", host));
    EXPECT_EQ(host, dir / "a/files.bak") << content;
    ASSERT_TRUE(ToHostPath("c:\\a\\Files.Bbs", host));
    EXPECT_EQ(host, dir / "a/FILES.BBS") << content;
  }
  EXPECT_EQ(taly::testing::ReadHostFile(dir / "a/files.bak"), "second");

  // Behind a link the backup's name is made from the final target's: a new
  // name beside a case variant that a lookup found before.
  taly::testing::WriteHostFile(dir / "store/area1.lst", "listed");
  taly::testing::WriteHostFile(dir / "store/AREA1.BAK", "variant");
  std::filesystem::create_symlink("../store/area1.lst", dir / "b/files.bbs");
  ASSERT_TRUE(ToHostPath("c:\\store\\area1.bak", host));
  EXPECT_EQ(host, dir / "store/AREA1.BAK");
  ReplacementFile file;
  ASSERT_TRUE(file.Begin("c:\\b\\files.bbs"));
  ASSERT_TRUE(file.Write("behind"));
  ASSERT_TRUE(file.Commit("c:\\b\\files.bak"));
  EXPECT_EQ(taly::testing::ReadHostFile(dir / "store/area1.bak"), "listed");
  ASSERT_TRUE(ToHostPath("c:\\store\\area1.bak", host));
  EXPECT_EQ(host, dir / "store/area1.bak");
}

TEST(DirectoryIndex, ReadsADirectoryOnceForTheLengthOfAScope) {
  TempDriveC dir;
  taly::testing::WriteHostFile(dir / "AREA/FILES.BBS", "list");
  taly::testing::WriteHostFile(dir / "AREA/FOO.ZIP", "foo");
  std::string host;
  {
    DirectoryIndexScope scope;
    ASSERT_TRUE(ToHostPath("c:\\area\\files.bbs", host));
    ASSERT_EQ(FindFirstMatch("c:\\area\\foo.zip")->name, "FOO.ZIP");
    // Behind the index's back: the scope keeps what it read.
    std::filesystem::rename(dir / "AREA/FILES.BBS", dir / "AREA/Files.bbs");
    std::filesystem::rename(dir / "AREA/FOO.ZIP", dir / "AREA/Foo.zip");
    ASSERT_TRUE(ToHostPath("c:\\area\\files.bbs", host));
    EXPECT_EQ(host, dir.path() + "/AREA/FILES.BBS");
    EXPECT_EQ(FindFirstMatch("c:\\area\\foo.zip")->name, "FOO.ZIP");
  }
  ASSERT_TRUE(ToHostPath("c:\\area\\files.bbs", host));
  EXPECT_EQ(host, dir.path() + "/AREA/Files.bbs");
  EXPECT_EQ(FindFirstMatch("c:\\area\\foo.zip")->name, "Foo.zip");
}

// A list that cannot be opened for want of descriptors is not taken as one
// that never opens: once descriptors are free again, it is asked again.
TEST(DirectoryIndex, AListThatFailedToOpenForWantOfDescriptorsIsAskedAgain) {
  TempDriveC dir;
  taly::testing::WriteHostFile(dir / "AREA/FILES.BBS", "list");
  DirectoryIndexScope scope;
  struct rlimit was {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
  std::vector<int> held;
  struct rlimit low = was;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
  bool whileFull = CanOpenReadWrite("c:\\area\\files.bbs");
  for (int fd : held) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &was), 0);
  EXPECT_FALSE(whileFull);
  EXPECT_TRUE(CanOpenReadWrite("c:\\area\\files.bbs"));
}

TEST(DirectoryIndex, AnotherSpellingOfADirectorySharesItsListing) {
  TempDriveC dir;
  taly::testing::WriteHostFile(dir / "AREA/FILES.BBS", "old");
  std::filesystem::create_directory_symlink(dir / "AREA", dir / "LINK");
  DirectoryIndexScope scope;
  std::string host;
  ASSERT_TRUE(ToHostPath("c:\\link\\files.bbs", host));
  EXPECT_EQ(host, dir.path() + "/LINK/FILES.BBS");
  // Changes made through the real directory are seen through the link.
  ASSERT_TRUE(RemoveFile("c:\\area\\files.bbs"));
  ASSERT_TRUE(ToHostPath("c:\\link\\files.bbs", host));
  EXPECT_EQ(host, dir.path() + "/LINK/files.bbs");
  ReplacementFile file;
  ASSERT_TRUE(file.Begin("c:\\area\\Files.bbs"));
  ASSERT_TRUE(file.Commit());
  ASSERT_TRUE(ToHostPath("c:\\link\\files.bbs", host));
  EXPECT_EQ(host, dir.path() + "/LINK/Files.bbs");
}

// A directory whose changes were made while the index held no listing of it is
// read later under another spelling: the changes made after that reach it.
TEST(DirectoryIndex, AChangeMadeAfterADirectoryIsReadReachesItsListingUnderAnySpelling) {
  TempDriveC dir;
  taly::testing::WriteHostFile(dir / "AREA/FILES.BBS", "old");
  taly::testing::MakeHostDirs(dir / "OTHER");
  std::filesystem::create_directory_symlink(dir / "AREA", dir / "LINK");
  DirectoryIndexScope scope;
  ASSERT_NE(IndexedListing(dir / "OTHER"), nullptr);
  for (const char* name : {"FILES.BAK", "FILES.OLD"}) {
    ASSERT_EQ(IndexedLink((dir / "AREA/FILES.BBS").c_str(), (dir / (std::string("AREA/") + name)).c_str()), 0);
  }
  DirectoryListing* link = IndexedListing(dir / "LINK");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Resolve("files.old"), "FILES.OLD");
  ASSERT_EQ(IndexedUnlink((dir / "AREA/FILES.OLD").c_str()), 0);
  ASSERT_EQ(IndexedLink((dir / "AREA/FILES.BBS").c_str(), (dir / "AREA/FILES.NEW").c_str()), 0);
  EXPECT_EQ(link->Resolve("files.old"), "");
  EXPECT_EQ(link->Resolve("files.new"), "FILES.NEW");
}

}  // namespace
}  // namespace taly::platform
