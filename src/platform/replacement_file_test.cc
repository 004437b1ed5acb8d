// The replacement file's contract on every platform, under injected failures and
// crashes at every step: the target always names a complete file, old or new, the
// backup is made only from a complete file, and nothing else is left behind.
#include "platform/replacement_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/files.h"
#include "platform/replacement_file_test_support.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::HostDirectoryNames;
using taly::testing::ReadHostFile;
using taly::testing::TempDir;
using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

using replacement_testing::CrashDrive;
using replacement_testing::kNew;
using replacement_testing::kOld;
using replacement_testing::Replace;

TEST(ReplacementFile, EachFailingStepLeavesTheOldFileWhole) {
  for (FaultPoint point : {FaultPoint::Create, FaultPoint::Write, FaultPoint::Flush, FaultPoint::Rename}) {
    for (int n = 1; n <= 4; ++n) {
      TempDriveC dir;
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
      EXPECT_EQ(HostDirectoryNames(dir.path()), expected) << "temporary file left behind";
    }
  }
}

TEST(ReplacementFile, CrashAtAnyStepLeavesACompleteFile) {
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

TEST(ReplacementFile, KeepsTheListsSpellingAndReplacesTheOldBackup) {
  TempDriveC dir;
  WriteHostFile(dir / "LIST.BBS", kOld);
  WriteHostFile(dir / "List.Bak", "older backup\r\n");
  ASSERT_TRUE(Replace());
  EXPECT_EQ(HostDirectoryNames(dir.path()), (std::vector<std::string>{"LIST.BBS", "List.Bak"}));
  EXPECT_TRUE(*ReadHostFile(dir / "LIST.BBS") == kNew);
  EXPECT_EQ(*ReadHostFile(dir / "List.Bak"), kOld);
  ReplacementFile fresh;
  ASSERT_TRUE(fresh.Begin("c:\\new.dat"));
  ASSERT_TRUE(fresh.Write("x"));
  ASSERT_TRUE(fresh.Commit());
  EXPECT_EQ(*ReadHostFile(dir / "new.dat"), "x");
}

TEST(ReplacementFile, AbandonLeavesTargetAlone) {
  TempDriveC dir;
  WriteHostFile(dir / "list.bbs", kOld);
  {
    ReplacementFile file;
    ASSERT_TRUE(file.Begin("c:\\list.bbs"));
    file.Write("half");
  }
  EXPECT_EQ(*ReadHostFile(dir / "list.bbs"), kOld);
  EXPECT_EQ(HostDirectoryNames(dir.path()), std::vector<std::string>{"list.bbs"});
}

// The catch-up after the rename sizes the old file while another program may
// still hold it open for appending: the size must be the one a reader finds.
TEST(FileSizeOf, IsWhatAReaderFindsAlsoWhileAnotherProgramAppends) {
  TempDriveC dir;
  WriteHostFile(dir / "list.bbs", kOld);
  std::uint64_t size = 0;
  ASSERT_TRUE(FileSizeOf("c:\\list.bbs", size));
  EXPECT_EQ(size, kOld.size());
  std::FILE* other = std::fopen((dir / "list.bbs").c_str(), "ab");
  ASSERT_NE(other, nullptr);
  const std::string upload = "UPLOAD.ZIP  New\r\n";
  std::fwrite(upload.data(), 1, upload.size(), other);
  std::fflush(other);
  EXPECT_TRUE(FileSizeOf("c:\\list.bbs", size));
  EXPECT_EQ(size, kOld.size() + upload.size());
  std::fclose(other);
  EXPECT_FALSE(FileSizeOf("c:\\missing.bbs", size));
  std::filesystem::create_directory(std::filesystem::path(dir / "area"));
  EXPECT_FALSE(FileSizeOf("c:\\area", size));
}

// A target that another program changed after the new content was made from
// it is left as that program wrote it, and the commit says so; one still as read
// is replaced, and so is one that it appended to, the appended bytes kept
// behind the new content. Room lent to the look changes none of it.
TEST(ReplacementFile, TargetChangedSinceItWasReadIsLeftAloneAndAppendsAreKept) {
  TempDriveC dir;
  const std::string upload = "UPLOAD.ZIP  New\r\n";
  struct Case {
    const char* what;
    std::optional<std::string> meanwhile;  // what the other program leaves in the target
    bool replaced;
    std::string after;
  };
  const Case cases[] = {
      {"as read", std::nullopt, true, kNew},
      {"appended to", kOld + upload, true, kNew + upload},
      {"edited", "edited content\r\n", false, "edited content\r\n"},
      {"cut short", kOld.substr(0, 3), false, kOld.substr(0, 3)},
  };
  for (const Case& c : cases) {
    for (bool lent : {false, true}) {
      SCOPED_TRACE(lent ? "room lent" : "no room lent");
      WriteHostFile(dir / "list.bbs", kOld);
      ReplacementFile file;
      ASSERT_TRUE(file.Begin("c:\\list.bbs"));
      ASSERT_TRUE(file.Write(kNew));
      if (lent) file.LendRoomForTheLook(std::string(1000, 'x'));
      if (c.meanwhile) WriteHostFile(dir / "list.bbs", *c.meanwhile);
      file.ReplaceOnlyIf([](bool exists, std::string_view bytes) -> std::optional<std::size_t> {
        if (!exists || bytes.substr(0, kOld.size()) != kOld) return std::nullopt;
        return kOld.size();
      });
      EXPECT_EQ(file.Commit("c:\\list.bak"), c.replaced) << c.what;
      EXPECT_EQ(ReadHostFile(dir / "list.bbs"), c.after) << c.what;
      EXPECT_EQ(file.KeptAppends(), c.replaced && c.after != kNew) << c.what;
      EXPECT_EQ(file.Failure().stage, c.replaced ? ReplacementStage::None : ReplacementStage::Changed) << c.what;
      EXPECT_EQ(HostDirectoryNames(dir.path()), (std::vector<std::string>{"list.bak", "list.bbs"})) << c.what;
    }
  }
  // A target that is gone is no target, whatever the room or the buffer of
  // the writes held (a big new content is written past that buffer).
  const std::string big(1 << 17, 'n');
  for (const std::string* content : {&kNew, &big}) {
    for (bool lent : {false, true}) {
      const std::string name = std::string(lent ? "lent" : "none") + (content == &big ? "b" : "s") + ".bbs";
      ReplacementFile file;
      ASSERT_TRUE(file.Begin("c:\\" + name));
      ASSERT_TRUE(file.Write(*content));
      if (lent) file.LendRoomForTheLook(std::string(1000, 'x'));
      file.ReplaceOnlyIf([](bool exists, std::string_view bytes) -> std::optional<std::size_t> {
        if (exists || !bytes.empty()) return std::nullopt;
        return 0;
      });
      EXPECT_TRUE(file.Commit()) << name;
      EXPECT_EQ(ReadHostFile(dir / name), *content) << name;
    }
  }
}

// The look that compares the target with the bytes read, a piece at a time:
// a target as read, one appended to (also by more than a piece of the look),
// one edited at its very end or cut short, and one gone.
TEST(ReplacementFile, ReplacesOnlyATargetThatStillBeginsWithTheBytesRead) {
  TempDriveC dir;
  std::string bigOld(700000, 'o');
  for (std::size_t i = 0; i < bigOld.size(); i += 13) bigOld[i] = static_cast<char>('a' + i % 26);
  const std::string upload = "NEW.ZIP  uploaded meanwhile\r\n";
  const std::string longUpload(300000, 'u');
  struct Case {
    const char* what;
    const std::string* old;
    std::optional<std::string> meanwhile;  // what the other program leaves in the target; empty: removed
    bool replaced;
    std::string appended;
  };
  std::string editedAtTheEnd = bigOld;
  editedAtTheEnd.back() = '!';
  const Case cases[] = {
      {"as read", &kOld, std::nullopt, true, ""},
      {"appended to", &kOld, kOld + upload, true, upload},
      {"big, as read", &bigOld, std::nullopt, true, ""},
      {"big, appended to", &bigOld, bigOld + longUpload, true, longUpload},
      {"big, edited at its end", &bigOld, editedAtTheEnd, false, ""},
      {"big, cut short", &bigOld, bigOld.substr(0, bigOld.size() - 1), false, ""},
      {"gone", &kOld, std::string(), false, ""},
  };
  for (const Case& c : cases) {
    WriteHostFile(dir / "list.bbs", *c.old);
    ReplacementFile file;
    ASSERT_TRUE(file.Begin("c:\\list.bbs"));
    ASSERT_TRUE(file.Write(kNew));
    ASSERT_TRUE(file.Flush());
    if (c.meanwhile && c.meanwhile->empty()) std::filesystem::remove(dir / "list.bbs");
    if (c.meanwhile && !c.meanwhile->empty()) WriteHostFile(dir / "list.bbs", *c.meanwhile);
    file.ReplaceOnlyIfItBeginsWith(*c.old);
    EXPECT_EQ(file.Commit("c:\\list.bak"), c.replaced) << c.what;
    EXPECT_EQ(file.Failure().stage, c.replaced ? ReplacementStage::None : ReplacementStage::Changed) << c.what;
    std::string left = c.replaced ? kNew + c.appended : c.meanwhile.value_or(*c.old);
    if (!left.empty()) {
      EXPECT_EQ(ReadHostFile(dir / "list.bbs"), left) << c.what;
    }
    EXPECT_EQ(file.KeptAppends(), !c.appended.empty()) << c.what;
    std::filesystem::remove(dir / "list.bak");
  }
}

}  // namespace
}  // namespace taly::platform
