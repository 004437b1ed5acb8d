// Tests of the position file: its exact layout, damaged files, safe replacement.
#include "logscan/position_memory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/binary_writer.h"
#include "logscan/position_memory_test_support.h"
#include "logscan/scan_log.h"
#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "support/read_faults.h"
#include "support/test_files.h"

namespace taly {
namespace {

TEST(PositionMemory, LayoutIsOffsetLengthAndText) {
  LogPosition empty;
  // The default line has 16 characters, hence the length byte 0x10 and 8 + 16 = 24 bytes. The size
  // is passed explicitly because the literal holds zero bytes, at which a plain C string would
  // end.
  EXPECT_EQ(EncodePositionFile(empty), std::string("\0\0\0\0\x10\0\0\0CaNnOtbEmAtChEd!", 24));

  // Four different offset bytes make a wrong byte order show. The text has 12 characters, so the
  // length byte is 0x0c and the file 20 bytes.
  LogPosition position{0x01020304, "DL-Z FOO.ZIP"};
  std::string bytes = EncodePositionFile(position);
  EXPECT_EQ(bytes, std::string("\x04\x03\x02\x01\x0c\0\0\0DL-Z FOO.ZIP", 20));
  // Starting from other values proves that parsing overwrites both fields.
  LogPosition back{7, "old"};
  ASSERT_TRUE(ParsePositionFile(bytes, back));
  EXPECT_EQ(back.offset, 0x01020304u);
  EXPECT_EQ(back.line, "DL-Z FOO.ZIP");
}

TEST(PositionMemory, LongestLineIsKeptWhole) {
  // 511 is the upper bound itself, which both the cut in EncodePositionFile and the check in
  // ParsePositionFile must let through.
  LogPosition position{5, std::string(kMaxRememberedLine, 'x')};
  LogPosition back;
  ASSERT_TRUE(ParsePositionFile(EncodePositionFile(position), back));
  EXPECT_EQ(back.line, position.line);
}

TEST(PositionMemory, DamagedFilesAreRefusedWithoutReadingPastTheirData) {
  std::string valid = EncodePositionFile(LogPosition{40, "some line"});
  // The valid file has 8 + 9 = 17 bytes. Cuts to 0 through 7 bytes fail for want of a header, cuts
  // to 8 through 16 because the size no longer fits the stored length.
  for (std::size_t size = 0; size < valid.size(); ++size) {
    LogPosition position{3, "kept"};
    EXPECT_FALSE(ParsePositionFile(valid.substr(0, size), position)) << size;
    EXPECT_EQ(position.line, "kept");
    EXPECT_EQ(position.offset, 3u);
  }
  LogPosition position;
  EXPECT_FALSE(ParsePositionFile(valid + "x", position));                         // longer than 8 + n
  EXPECT_FALSE(ParsePositionFile(std::string("\0\0\0\0\0\0\0\0", 8), position));  // an empty line is never written
  // The size does fit the stored length here, so only the limit of 511 can refuse this file.
  std::string tooLong = testing::BinaryWriter().U32(0).U32(512).Bytes(std::string(512, 'x')).bytes();
  EXPECT_FALSE(ParsePositionFile(tooLong, position));
  // The largest length the field can hold, with three bytes behind it: it must be refused before
  // any text is taken.
  std::string huge = testing::BinaryWriter().U32(0).U32(0xFFFFFFFF).Bytes("abc").bytes();
  EXPECT_FALSE(ParsePositionFile(huge, position));
}

TEST(PositionMemory, ReadTellsMissingFromUnreadableAndDamaged) {
  testing::TempDriveC dir;
  LogPosition position{9, "kept"};
  EXPECT_EQ(ReadPositionFile("c:\\none.tly", position), PositionFileRead::Missing);
  // A directory of that name exists but cannot be read as a file, so the answer must not be
  // Missing, which would have the log scanned from its start.
  testing::MakeHostDirs(dir / "dir.tly");
  EXPECT_EQ(ReadPositionFile("c:\\dir.tly", position), PositionFileRead::Unreadable);
  testing::WriteHostFile(dir / "short.tly", "abc");
  EXPECT_EQ(ReadPositionFile("c:\\short.tly", position), PositionFileRead::Damaged);
  // The file begins with a valid 9-byte position, so this fails if the reader ignores what follows
  // the remembered line.
  testing::WriteHostFile(dir / "big.tly", EncodePositionFile(LogPosition{1, "x"}) + std::string(5000, 'y'));
  EXPECT_EQ(ReadPositionFile("c:\\big.tly", position), PositionFileRead::Damaged);
  // The same position went through all four failed reads, so one check covers them together.
  EXPECT_EQ(position.line, "kept");

  testing::WriteHostFile(dir / "good.tly", EncodePositionFile(LogPosition{77, "line"}));
  // The name is asked for in capitals though the file was written in lower case: the lookup must
  // ignore case.
  EXPECT_EQ(ReadPositionFile("c:\\GOOD.TLY", position), PositionFileRead::Read);
  EXPECT_EQ(position.offset, 77u);
  EXPECT_EQ(position.line, "line");
}

TEST(PositionMemory, FailedWriteLeavesTheOldFile) {
  testing::TempDriveC dir;
  std::string old = EncodePositionFile(LogPosition{1, "old"});
  testing::WriteHostFile(dir / "bbs.tly", old);
  // One fault for each step of the replacement, from making the temporary file to renaming it over
  // the old one.
  for (platform::FaultPoint point : {platform::FaultPoint::Create, platform::FaultPoint::Write,
                                     platform::FaultPoint::Flush, platform::FaultPoint::Rename}) {
    platform::FailNth(point, 1);
    EXPECT_FALSE(WritePositionFile("c:\\bbs.tly", LogPosition{2, "new"}));
    // Cleared before the file is read back, so that an unspent fault cannot reach this check or
    // the next round.
    platform::ClearFaults();
    EXPECT_EQ(testing::ReadHostFile(dir / "bbs.tly"), old);
  }
  // With no fault set the same write succeeds, which shows that the failures above came from the
  // faults and left nothing behind that blocks a later write.
  EXPECT_TRUE(WritePositionFile("c:\\bbs.tly", LogPosition{2, "new"}));
  EXPECT_EQ(testing::ReadHostFile(dir / "bbs.tly"), EncodePositionFile(LogPosition{2, "new"}));
}

// The probe must answer as the replacement would, and leave the directory as it
// found it: the trial file gone, an existing position file untouched.
TEST(PositionMemory, WritabilityProbeAnswersAsTheReplacementWouldAndLeavesNoTrace) {
  struct Case {
    const char* what;
    bool writable;
    // Prepares the directory or arms a fault. It is a plain function pointer, so the lambdas below
    // cannot capture anything.
    void (*arrange)(const testing::TempDir& dir);
  };
  const Case cases[] = {
      {"no position file yet", true, [](const testing::TempDir&) {}},
      {"an existing position file", true,
       [](const testing::TempDir& dir) { testing::WriteHostFile(dir / "bbs.tly", "old bytes"); }},
      {"a directory in its place", false, [](const testing::TempDir& dir) { testing::MakeHostDirs(dir / "bbs.tly"); }},
      {"no temporary file can be made", false,
       [](const testing::TempDir&) { platform::FailNth(platform::FaultPoint::Create, 1); }},
      {"the disk is full", false, [](const testing::TempDir&) { platform::FailNth(platform::FaultPoint::Write, 1); }},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh directory, so that files from one cannot change the answer of the
    // next.
    testing::TempDriveC dir;
    c.arrange(dir);
    // The snapshot is taken after arrange, so it includes what the case itself put there, and
    // before the probe runs.
    std::vector<std::string> before = testing::HostDirectoryNames(dir.path());
    std::optional<std::string> bytes = testing::ReadHostFile(dir / "bbs.tly");
    // Emptied so that an error text left by an earlier case cannot pass for one set by this probe.
    platform::SetLastError(0, "");
    EXPECT_EQ(CanWritePositionFile("c:\\bbs.tly"), c.writable) << c.what;
    platform::ClearFaults();
    if (!c.writable) {
      EXPECT_NE(platform::LastErrorText(), "") << c.what;
    }
    EXPECT_EQ(testing::HostDirectoryNames(dir.path()), before) << c.what;
    EXPECT_EQ(testing::ReadHostFile(dir / "bbs.tly"), bytes) << c.what;
  }
}

// Each read of a position file fails in turn, with reads of a few bytes: the
// file is unreadable with the read's error and the position stays as it was;
// the last round reads it whole.
TEST(PositionMemory, FailingReadLeavesThePosition) {
  testing::TempDriveC dir;
  testing::WriteHostFile(dir / "bbs.tly", EncodePositionFile(LogPosition{4242, "DL-Z FOO.ZIP from the last run"}));
  // The loop has no bound of its own: n grows until the file is read in fewer than n reads, the
  // fault is not hit and the break below ends it.
  for (int n = 1;; ++n) {
    LogPosition position{1, "kept"};
    testing::FailingRead fault(n, 3);
    PositionFileRead result = ReadPositionFile("c:\\bbs.tly", position);
    if (!fault.Hit()) {
      ASSERT_EQ(result, PositionFileRead::Read);
      EXPECT_EQ(position.offset, 4242u);
      EXPECT_EQ(position.line, "DL-Z FOO.ZIP from the last run");
      // The file has 8 + 30 = 38 bytes, which take at least 13 reads of 3 bytes. A small n here
      // would mean that the reads were not cut short and few failure points were tried.
      EXPECT_GT(n, 10);
      break;
    }
    ASSERT_EQ(result, PositionFileRead::Unreadable) << n;
    // The error of the failed read must come through, not the EINVAL that a damaged file sets.
    EXPECT_EQ(platform::LastErrorNumber(), EIO) << n;
    EXPECT_EQ(position.offset, 1u) << n;
    EXPECT_EQ(position.line, "kept") << n;
  }
}

TEST(PositionMemory, FileNameReplacesOrAddsTheExtension) {
  // The cases cover a dot only in the directory, two dots in the name (only the last part is
  // replaced), a drive letter without a backslash and forward slashes.
  const std::pair<std::string, std::string> cases[] = {
      {"c:\\max\\max.log", "c:\\max\\max.tly"},
      {"c:\\max\\max", "c:\\max\\max.tly"},
      {"c:\\max.d\\bbs", "c:\\max.d\\bbs.tly"},
      {"c:\\max\\a.b.log", "c:\\max\\a.b.tly"},
      {"c:bbs.log", "c:bbs.tly"},
      {"logs/mailer.log", "logs/mailer.tly"},
  };
  for (const auto& [log, position] : cases) EXPECT_EQ(PositionFileName(log), position);
}

}  // namespace
}  // namespace taly
