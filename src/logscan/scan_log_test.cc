// Tests of whole scans on real log files: the position memory over several runs,
// the mended cases (half-written lines, the sentinel, trimmed logs, unusable
// position files), long lines in pieces, and the upload log.
#include "logscan/scan_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "logscan/position_memory.h"
#include "logscan/scan_test_support.h"
#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "support/read_faults.h"

namespace taly {
namespace {

using Names = std::vector<std::string>;

// Tests count these messages with LogCount. The first comes when the remembered line still stands
// at its offset, even if lines were appended since; the second when that offset holds other text.
// A first run, a forced scan and a log that ends before the offset give neither.
const char kExact[] = "TALY Exact match - no log scan necessary";
const char kMismatch[] = "TALY Log position mismatch - scanning from start";

// With a name of five characters, such as A.ZIP, the line is 34 bytes long with its line feed, so
// the third such line of a log begins at offset 68.
std::string Dl(const std::string& name) { return "+ 02 Feb 18:46:26 MAX  DL-Z " + name + "\n"; }

// The position file that remembers the line of the log that begins with line.
std::string PositionOf(const std::string& log, const std::string& line) {
  // The last occurrence is taken, so a line that stands twice gives its later offset. The line
  // must be in the log, else the offset is npos.
  std::size_t at = log.rfind(line);
  // Trailing blanks, line ends and backslashes are not part of the remembered text. For a line of
  // nothing else, npos + 1 wraps to 0 and the text is empty.
  std::string stripped = line.substr(0, line.find_last_not_of(" \r\n\\") + 1);
  return EncodePositionFile(LogPosition{at, stripped});
}

// GoogleTest builds a new fixture, and so a new harness with its own drive, for each test. Tests
// with independent cases make further harnesses in their loops, so that one case's position file
// cannot steer the next.
class ScanLogTest : public ::testing::Test {
 protected:
  testing::ScanHarness h;
};

TEST_F(ScanLogTest, FirstRunReadsEveryLineAndLeavesThePositionToTheCaller) {
  std::string log = Dl("A.ZIP") + "  02 Feb 18:46:27 BINK Sent C:\\FILES\\B.ZIP\n" + Dl("C.TIC");
  h.Write("bbs.log", log);
  testing::ScanOutcome first = h.ScanOnly();
  // Three names but a count of 2: a .tic name joins the list without being counted.
  EXPECT_EQ(first.scan, testing::Counted(2));
  EXPECT_EQ(first.names, (Names{"a.zip", "c:\\files\\b.zip", "c.tic"}));
  EXPECT_EQ(h.Read("bbs.tly"), "<missing>");
  // The position is still only pending here. It points at the last line, offset 77, behind lines
  // of 34 and 43 bytes.
  ASSERT_EQ(first.pending.positions.size(), 1u);
  EXPECT_EQ(first.pending.positions[0].path, "c:\\bbs.tly");
  CommitPendingWrites(first.pending, nullptr);
  EXPECT_EQ(h.Read("bbs.tly"), PositionOf(log, Dl("C.TIC")));
  EXPECT_EQ(h.LogCount(kExact) + h.LogCount(kMismatch), 0);
}

TEST_F(ScanLogTest, LaterRunsReadOnlyWhatWasAppended) {
  std::string log = Dl("A.ZIP") + Dl("B.ZIP");
  h.Write("bbs.log", log);
  h.Scan();
  std::string remembered = h.Read("bbs.tly");

  // The remembered line is still at its offset and nothing follows it, so the scan gives no names
  // and the commit writes the same position again.
  testing::ScanOutcome nothing = h.Scan();
  EXPECT_EQ(nothing.scan, testing::Counted(0));
  EXPECT_TRUE(nothing.names.empty());
  EXPECT_EQ(h.Read("bbs.tly"), remembered);
  EXPECT_EQ(h.LogCount(kExact), 1);

  log += Dl("C.ZIP") + Dl("D.ZIP");
  h.Write("bbs.log", log);
  testing::ScanOutcome appended = h.Scan();
  EXPECT_EQ(appended.names, (Names{"c.zip", "d.zip"}));
  EXPECT_EQ(h.Read("bbs.tly"), PositionOf(log, Dl("D.ZIP")));
  EXPECT_EQ(h.LogCount(kExact), 2);
  EXPECT_EQ(h.LogCount(kMismatch), 0);
}

// The remembered offset is 68, but the new log has only 36 bytes. There is no text at that offset
// to compare, so the log is read from its start and no mismatch is reported.
TEST_F(ScanLogTest, ShorterReplacementIsReadWholeWithoutMismatchMessage) {
  h.Write("bbs.log", Dl("A.ZIP") + Dl("B.ZIP") + Dl("C.ZIP"));
  h.Scan();
  std::string log = Dl("NEW.ZIP");
  h.Write("bbs.log", log);
  EXPECT_EQ(h.Scan().names, Names{"new.zip"});
  EXPECT_EQ(h.LogCount(kMismatch), 0);
  EXPECT_EQ(h.Read("bbs.tly"), PositionOf(log, Dl("NEW.ZIP")));
}

// D.ZIP was remembered at offset 102, where F.ZIP now stands, hence the mismatch. The search finds
// D.ZIP at 34 and reading resumes behind it at 68, with E.ZIP.
TEST_F(ScanLogTest, LogCutAtItsFrontYieldsTheLinesBehindTheRememberedOneAtOnce) {
  h.Write("bbs.log", Dl("A.ZIP") + Dl("B.ZIP") + Dl("C.ZIP") + Dl("D.ZIP"));
  h.Scan();
  std::string log = Dl("C.ZIP") + Dl("D.ZIP") + Dl("E.ZIP") + Dl("F.ZIP") + Dl("G.ZIP");
  h.Write("bbs.log", log);
  EXPECT_EQ(h.Scan().names, (Names{"e.zip", "f.zip", "g.zip"}));
  EXPECT_EQ(h.LogCount(kMismatch), 1);
  EXPECT_EQ(h.Read("bbs.tly"), PositionOf(log, Dl("G.ZIP")));
  EXPECT_TRUE(h.Scan().names.empty());
  EXPECT_EQ(h.LogCount(kExact), 1);
}

TEST_F(ScanLogTest, NightlyTrimmedLogCountsEveryDownloadOnce) {
  std::vector<std::string> lines;
  Names counted;
  for (int day = 0; day < 4; ++day) {
    for (int i = 0; i < 3; ++i) lines.push_back(Dl("F" + std::to_string(day * 3 + i) + ".ZIP"));
    std::string log;
    // Only the last five lines are kept, three of them new, so from the second day on the
    // remembered line is the second of the log and has to be searched for. The size test keeps the
    // unsigned subtraction from wrapping on the first day, when there are three lines.
    for (std::size_t i = lines.size() >= 5 ? lines.size() - 5 : 0; i < lines.size(); ++i) log += lines[i];
    h.Write("bbs.log", log);
    for (const std::string& name : h.Scan().names) counted.push_back(name);
  }
  Names expected;
  for (int i = 0; i < 12; ++i) expected.push_back("f" + std::to_string(i) + ".zip");
  EXPECT_EQ(counted, expected);
}

// C.ZIP comes out a second time. Its line now stands only at offset 0, and the remembered offset
// 68 is just the size of the new log; in this state the scan does not resume behind the line but
// reads everything.
TEST_F(ScanLogTest, RememberedLineAsFirstLineMeansTheWholeLog) {
  h.Write("bbs.log", Dl("A.ZIP") + Dl("B.ZIP") + Dl("C.ZIP"));
  h.Scan();
  h.Write("bbs.log", Dl("C.ZIP") + Dl("D.ZIP"));
  EXPECT_EQ(h.Scan().names, (Names{"c.zip", "d.zip"}));
}

// X.ZIP was remembered at 68, where the LONGER-NAME line now begins. It stands at 34 and at 112;
// resuming behind the first would also yield longer-name.zip and x.zip, so the single name shows
// that the later one was used.
TEST_F(ScanLogTest, LaterOfTwoOccurrencesWins) {
  h.Write("bbs.log", Dl("A.ZIP") + Dl("B.ZIP") + Dl("X.ZIP"));
  h.Scan();
  std::string log = Dl("Q.ZIP") + Dl("X.ZIP") + Dl("LONGER-NAME.ZIP") + Dl("X.ZIP") + Dl("Z.ZIP");
  h.Write("bbs.log", log);
  EXPECT_EQ(h.Scan().names, Names{"z.zip"});
  EXPECT_EQ(h.LogCount(kMismatch), 1);
}

TEST_F(ScanLogTest, ForceScanReadsEverythingAndIgnoresThePositionFile) {
  std::string log = Dl("A.ZIP") + Dl("B.ZIP");
  h.Write("bbs.log", log);
  // Seven bytes are too few for a position file and would fail an unforced scan. The forced one
  // succeeds and replaces them, and the second forced scan ignores the valid file too.
  h.Write("bbs.tly", "damaged");
  h.flags.ForceScan = true;
  EXPECT_EQ(h.Scan().names, (Names{"a.zip", "b.zip"}));
  EXPECT_EQ(h.Scan().names, (Names{"a.zip", "b.zip"}));
  EXPECT_EQ(h.Read("bbs.tly"), PositionOf(log, Dl("B.ZIP")));
  EXPECT_EQ(h.LogCount(kExact) + h.LogCount(kMismatch), 0);
}

TEST_F(ScanLogTest, EmptyAndBlankLinesAreNeverRemembered) {
  // After B.ZIP come lines of blanks, carriage returns and backslashes only. Each is empty once
  // its end is stripped, so the position stays on B.ZIP.
  std::string log = Dl("A.ZIP") + "\r\n" + Dl("B.ZIP") + "\n   \n\\\r\n \\ \n";
  h.Write("bbs.log", log);
  h.Scan();
  EXPECT_EQ(h.Read("bbs.tly"), PositionOf(log, Dl("B.ZIP")));
}

TEST_F(ScanLogTest, EmptyLogLeavesTheEmptyMemoryAndLaterLinesAreRead) {
  h.Write("bbs.log", "");
  EXPECT_EQ(h.Scan().scan, testing::Counted(0));
  // An offset of 0 in four bytes, the text's length 16 in four more, lowest byte first, then the
  // text. The explicit size 24 is needed because the literal holds zero bytes.
  EXPECT_EQ(h.Read("bbs.tly"), std::string("\0\0\0\0\x10\0\0\0CaNnOtbEmAtChEd!", 24));
  h.Write("bbs.log", Dl("A.ZIP"));
  EXPECT_EQ(h.Scan().names, Names{"a.zip"});
}

// If this text, standing last in the log, were taken for the empty memory, the second scan would
// start at the top and give a.zip and b.zip again.
TEST_F(ScanLogTest, SentinelTextInTheLogIsAnOrdinaryLine) {
  std::string log = Dl("A.ZIP") + "CaNnOtbEmAtChEd!\n" + Dl("B.ZIP") + "CaNnOtbEmAtChEd!\n";
  h.Write("bbs.log", log);
  EXPECT_EQ(h.Scan().names, (Names{"a.zip", "b.zip"}));
  log += Dl("C.ZIP");
  h.Write("bbs.log", log);
  EXPECT_EQ(h.Scan().names, Names{"c.zip"});
}

TEST_F(ScanLogTest, HalfWrittenLastLineIsReadOnceItIsComplete) {
  // None of these ends in a line feed. Counting one early would list a cut name such as b.z, or
  // list b.zip again later. The third is longer than 511 bytes, so a full piece comes before its
  // unfinished end.
  const std::string partials[] = {"+ 02 Feb 18:46:27 MAX  DL-Z B.Z", "+ 02 Feb 18:46:27 MAX  DL-Z B.ZIP\r",
                                  std::string(600, 'x') + " DL-Z B.Z"};
  for (const std::string& partial : partials) {
    testing::ScanHarness run;
    std::string log = Dl("A.ZIP") + partial;
    run.Write("bbs.log", log);
    Names all = run.Scan().names;
    // Everything before the name stays byte for byte the same, so a position remembered by the
    // first scan still fits and no mismatch is reported.
    std::string completed = log.substr(0, log.find("B.Z")) + "B.ZIP\n" + Dl("C.ZIP");
    run.Write("bbs.log", completed);
    for (const std::string& name : run.Scan().names) all.push_back(name);
    EXPECT_EQ(all, (Names{"a.zip", "b.zip", "c.zip"})) << partial;
    EXPECT_EQ(run.LogCount(kMismatch), 0);
  }
}

TEST_F(ScanLogTest, LongLinesArriveInPiecesOf511) {
  struct Case {
    std::string log;
    Names names;
  };
  // In the first case the match starts at byte 520, wholly inside the second piece, which begins
  // at 511. In the second, D and L are bytes 509 and 510 and the hyphen opens the next piece, so
  // neither piece holds "DL-". In the fourth, the line fills one piece exactly and the next line
  // must still be read as a line of its own.
  const Case cases[] = {
      {std::string(520, 'b') + "DL-Z SECOND.ZIP " + std::string(164, 'b') + "\n", {"second.zip"}},
      {std::string(509, 'c') + "DL-Z SPAN.ZIP\n", {}},  // the boundary splits the match
      {std::string(506, 'c') + "DL-Z SPAN.ZIP\n", {}},  // the blank ends the first piece and is stripped
      {std::string(511, 'a') + "\nDL-Z AFTER.ZIP\n", {"after.zip"}},
      {"DL-Z " + std::string(506, 'n') + ".ZIP\n", {std::string(506, 'n')}},  // the name is cut by the piece
  };
  for (const Case& c : cases) {
    testing::ScanHarness run;
    run.Write("bbs.log", c.log);
    EXPECT_EQ(run.Scan().names, c.names);
  }
  testing::ScanHarness run;
  std::string log = std::string(1100, 'z') + "\n";
  run.Write("bbs.log", log);
  run.Scan();
  // The position is that of the last piece, not of the line: 1100 bytes split into 511, 511 and
  // 78, so the third piece begins at 1022.
  EXPECT_EQ(run.Read("bbs.tly"), EncodePositionFile(LogPosition{1022, std::string(78, 'z')}));
  run.Write("bbs.log", log + Dl("NEXT.ZIP"));
  EXPECT_EQ(run.Scan().names, Names{"next.zip"});
}

TEST_F(ScanLogTest, UnusablePositionFileSkipsTheLogAndIsLeftAlone) {
  h.Write("bbs.log", Dl("A.ZIP"));
  // In turn: no bytes, less than the eight-byte header, a length of 32 with five bytes behind it,
  // a length of 512 with all its bytes there but more than a piece of 511 can hold, and a valid
  // file with bytes left over.
  const std::string damaged[] = {
      "",
      "1234567",
      std::string("\0\0\0\0\x20\0\0\0short", 13),
      std::string("\0\0\0\0\0\x02\0\0", 8) + std::string(512, 'x'),
      EncodePositionFile(LogPosition{0, "line"}) + "tail",
  };
  for (const std::string& bytes : damaged) {
    h.Write("bbs.tly", bytes);
    testing::ScanOutcome outcome = h.Scan();
    EXPECT_EQ(outcome.scan, testing::Failed(ScanLogResult::PositionUnreadable));
    EXPECT_TRUE(outcome.names.empty());
    EXPECT_TRUE(outcome.pending.positions.empty());
    EXPECT_EQ(h.Read("bbs.tly"), bytes);
  }
  // A directory in the place of the position file counts as unreadable, not as missing; a missing
  // file would have let the log be read from its start.
  testing::ScanHarness locked;
  locked.Write("bbs.log", Dl("A.ZIP"));
  testing::MakeHostDirs(locked.Host("bbs.tly"));
  EXPECT_EQ(locked.Scan().scan, testing::Failed(ScanLogResult::PositionUnreadable));
  EXPECT_TRUE(locked.downloads.empty());
}

// Counting a log whose new position cannot be remembered would count the same
// downloads again on every run; such a log waits, whole, for a run that can.
TEST_F(ScanLogTest, LogWhosePositionCannotBeWrittenWaitsForARunThatCan) {
  struct Case {
    const char* what;
    // The directory case needs a forced scan: an unforced one would read the position first and
    // end as PositionUnreadable before it came to writing.
    bool forceScan;
    void (*arrange)(testing::ScanHarness& h);
    void (*mend)(testing::ScanHarness& h);
  };
  const Case cases[] = {
      {"no temporary file can be made beside the log", false,
       [](testing::ScanHarness&) { platform::FailNth(platform::FaultPoint::Create, 1); },
       [](testing::ScanHarness&) {}},
      {"the disk is full", false, [](testing::ScanHarness&) { platform::FailNth(platform::FaultPoint::Write, 1); },
       [](testing::ScanHarness&) {}},
      {"a directory holds the name, and the scan is forced", true,
       [](testing::ScanHarness& h) { testing::MakeHostDirs(h.Host("bbs.tly")); },
       [](testing::ScanHarness& h) { std::filesystem::remove(h.Host("bbs.tly")); }},
  };
  for (const Case& c : cases) {
    testing::ScanHarness run;
    run.flags.ForceScan = c.forceScan;
    run.Write("bbs.log", Dl("A.ZIP") + Dl("B.ZIP"));
    c.arrange(run);
    // The refusal is ScanLog's own result, given before the harness commits anything. With no
    // position pending, the commit that follows writes nothing.
    testing::ScanOutcome refused = run.Scan();
    platform::ClearFaults();
    EXPECT_EQ(refused.scan, testing::Failed(ScanLogResult::PositionUnwritable)) << c.what;
    EXPECT_NE(platform::LastErrorText(), "") << c.what;
    EXPECT_TRUE(refused.names.empty()) << c.what;
    EXPECT_TRUE(refused.pending.positions.empty()) << c.what;
    c.mend(run);
    EXPECT_EQ(run.Read("bbs.tly"), "<missing>") << c.what;
    EXPECT_EQ(run.Scan().names, (Names{"a.zip", "b.zip"})) << c.what;
    // The scan before this one was to leave a usable position, so an unforced scan must now find
    // nothing new.
    run.flags.ForceScan = false;
    EXPECT_TRUE(run.Scan().names.empty()) << c.what;
  }
}

// A signed 16-bit count ends at 32767; 32770 would come out as -32766.
TEST_F(ScanLogTest, CountOfABusyLogDoesNotWrapAt16Bits) {
  std::string log;
  for (int i = 0; i < 32770; ++i) log += Dl("F.ZIP");
  h.Write("bbs.log", log);
  EXPECT_EQ(h.ScanOnly().scan, testing::Counted(32770));
}

TEST_F(ScanLogTest, UnopenableLogLeavesListAndPositionAlone) {
  h.downloads.Append("earlier.zip");
  testing::ScanOutcome outcome = h.Scan("c:\\missing.log");
  EXPECT_EQ(outcome.scan, testing::Failed(ScanLogResult::LogUnopenable));
  EXPECT_EQ(h.downloads.size(), 1u);
  EXPECT_TRUE(outcome.pending.positions.empty());
  EXPECT_EQ(h.Read("missing.tly"), "<missing>");
  // A directory named like a log fails in the same way as a missing file.
  testing::MakeHostDirs(h.Host("dir.log"));
  EXPECT_EQ(h.Scan("c:\\dir.log").scan, testing::Failed(ScanLogResult::LogUnopenable));
}

// Only the fixture's own harness gets an upload log; a harness made inside a test has none unless
// the test sets it.
class UploadScanTest : public ScanLogTest {
 protected:
  void SetUp() override { h.settings.UploadLog = "c:\\upload.log"; }

  // Commits what the scans left, with the upload log open as a run has it.
  std::string Commit(const std::vector<testing::ScanOutcome>& outcomes) {
    platform::AppendFile upload;
    EXPECT_TRUE(upload.Open("c:\\upload.log", true));
    // Upload lines land in the order of the outcomes. Scan has already committed the positions,
    // but with no upload log, so the lines are still in the outcome to be written here.
    for (const testing::ScanOutcome& outcome : outcomes) CommitPendingWrites(outcome.pending, &upload);
    upload.Close();
    return h.ReadText("upload.log");
  }
};

std::string User(const std::string& name) { return "= 02 Feb 18:40:00 MAX  " + name + " calling (U#=4)\n"; }
// The "!" directly behind the file name does not appear in the written upload line.
std::string Ul(const std::string& when, const std::string& file) { return "+ " + when + " MAX  UL-Z " + file + "!\n"; }

TEST_F(UploadScanTest, EachUploadNamesTheLastUserOfItsLog) {
  h.Write("bbs.log", Ul("02 Feb 18:39:00", "EARLY.ZIP") + User("John Doe") + Ul("02 Feb 18:46:26", "A.ZIP") +
                         Ul("02 Feb 18:47:00", "B.ZIP") + User("Jane Roe") + Ul("02 Feb 18:50:00", "C.ZIP"));
  h.Write("mailer.log", Ul("02 Feb 19:00:00", "D.ZIP"));
  // Elements of a braced list are evaluated from left to right, so bbs.log is scanned first. The
  // user belongs to one log: D.ZIP gets an empty name although Jane Roe was last in bbs.log.
  std::string written = Commit({h.Scan(), h.Scan("c:\\mailer.log")});
  EXPECT_EQ(written,
            "02 Feb 18:39:00 UL: EARLY.ZIP (by )\n"
            "02 Feb 18:46:26 UL: A.ZIP (by John Doe)\n"
            "02 Feb 18:47:00 UL: B.ZIP (by John Doe)\n"
            "02 Feb 18:50:00 UL: C.ZIP (by Jane Roe)\n"
            "02 Feb 19:00:00 UL: D.ZIP (by )\n");
}

TEST_F(UploadScanTest, LinesReadByAnEarlierRunAreNotWrittenAgain) {
  std::string log = User("John Doe") + Ul("02 Feb 18:46:26", "A.ZIP");
  h.Write("bbs.log", log);
  testing::ScanOutcome first = h.Scan();
  h.Write("bbs.log", log + Ul("02 Feb 18:47:00", "B.ZIP"));
  testing::ScanOutcome second = h.Scan();
  EXPECT_EQ(first.pending.uploadLines, "02 Feb 18:46:26 UL: A.ZIP (by John Doe)\n");
  // The second scan begins behind the first upload, so it never sees the line that names John Doe,
  // and the user is empty.
  EXPECT_EQ(second.pending.uploadLines, "02 Feb 18:47:00 UL: B.ZIP (by )\n");
}

TEST_F(UploadScanTest, UserLineIsCutBeforeASearchStringOnlyWithAnUploadLog) {
  std::string log = "= 02 Feb 18:40:00 MAX  John Doe DL-Z FOO.ZIP U#=4\n" + Ul("02 Feb 18:46:26", "A.ZIP");
  h.Write("bbs.log", log);
  testing::ScanOutcome with = h.Scan();
  // With an upload log, what follows the user's name from "DL-" on is dropped, and FOO.ZIP is not
  // taken for a download. The plain harness below takes it.
  EXPECT_TRUE(with.names.empty());

  testing::ScanHarness plain;
  plain.Write("bbs.log", log);
  testing::ScanOutcome without = plain.Scan();
  EXPECT_EQ(without.names, Names{"foo.zip"});
  EXPECT_EQ(without.pending.uploadLines, "");
}

TEST_F(UploadScanTest, RunOverEveryLogOfLogList) {
  h.settings.LogList.Append("c:\\bbs.log");
  h.settings.LogList.Append("c:\\missing.log");
  h.settings.LogList.Append("c:\\mailer.log");
  h.Write("bbs.log", User("John Doe") + Dl("A.ZIP") + Ul("02 Feb 18:46:26", "UP.ZIP") + Dl("B.TIC"));
  h.Write("mailer.log", "  02 Feb 19:00:00 BINK Sent C:\\PUB\\C.ZIP\n");
  std::vector<ScanLogOutcome> results;
  std::vector<testing::ScanOutcome> outcomes;
  for (const ListItem& log : h.settings.LogList) {
    outcomes.push_back(h.ScanOnly(std::string(log.text)));
    results.push_back(outcomes.back().scan);
  }
  // The missing log fails alone and the next one is still scanned. The first log counts 1 for two
  // names, as b.tic is listed only.
  EXPECT_EQ(results, (std::vector<ScanLogOutcome>{testing::Counted(1), testing::Failed(ScanLogResult::LogUnopenable), testing::Counted(1)}));
  std::vector<std::string> all;
  for (const ListItem& item : h.downloads) all.emplace_back(item.text);
  EXPECT_EQ(all, (Names{"a.zip", "b.tic", "c:\\pub\\c.zip"}));
  EXPECT_EQ(Commit(outcomes), "02 Feb 18:46:26 UL: UP.ZIP (by John Doe)\n");
  EXPECT_NE(h.Read("bbs.tly"), "<missing>");
  EXPECT_NE(h.Read("mailer.tly"), "<missing>");
  EXPECT_EQ(h.Read("missing.tly"), "<missing>");
}

// Each read fails in turn, with reads of a few bytes: at the check of the
// remembered position, in the search for the remembered line and in the scan
// proper. A log that cannot be read to its end is unreadable for this run with
// the read's error; nothing of it is counted and nothing is left to write, so the
// next run that can read it counts its downloads once. The round without a
// failure gives exactly the scan without faults.
TEST(ScanLogReadFaults, FailingReadLeavesTheLogWholeForALaterRun) {
  const std::string old = User("John Doe") + Dl("A.ZIP") + Dl("B.ZIP");
  const std::string log = old + Ul("02 Feb 18:50:00", "UP.ZIP") + Dl("C.ZIP") + Dl("D.ZIP");
  // Without its header an encoded position is just the stripped line text, which the cases below
  // pair with the wrong offset 0.
  const std::string lastOld = PositionOf(old, Dl("B.ZIP")).substr(kPositionHeader);
  struct Case {
    const char* what;
    std::optional<std::string> position;
    std::size_t bytesPassed;  // how much of the log the scan reads at least
  };
  // The log has 219 bytes, 115 of them old. An exact match reads at least the 104 new ones. A
  // moved line costs a search through 219 bytes and then those 104; a line that is gone costs the
  // log twice, 438.
  const Case cases[] = {
      {"no position file", std::nullopt, log.size()},
      {"an exact match", PositionOf(log, Dl("B.ZIP")), log.size() - old.size()},
      {"the remembered line moved", EncodePositionFile(LogPosition{0, lastOld}), 2 * log.size() - old.size()},
      {"the remembered line is gone", EncodePositionFile(LogPosition{0, "no such line"}), 2 * log.size()},
  };
  constexpr std::size_t kReadsOf = 5;
  for (const Case& c : cases) {
    testing::ScanHarness run;
    run.settings.UploadLog = "c:\\upload.log";
    run.Write("bbs.log", log);
    if (c.position) run.Write("bbs.tly", *c.position);
    for (bool lineByLine : {false, true}) {
      std::string what = std::string(c.what) + (lineByLine ? ", line by line" : ", block search");
      ScanTuning tuning{ScanTuning{}.blockSize, lineByLine};
      // ScanOnly never writes the position, so each round starts from the same files and can be
      // compared with this faultless scan.
      testing::ScanOutcome clean = run.ScanOnly("c:\\bbs.log", tuning);
      ASSERT_EQ(clean.scan.result, ScanLogResult::Scanned) << what;
      ASSERT_GT(clean.scan.count, 0) << what;
      run.downloads.Clear();
      run.downloads.Append("earlier.zip");
      int logFailures = 0;
      // Round n fails the nth read. The loop ends with the first n beyond the scan's last read,
      // when no fault is hit.
      for (int n = 1;; ++n) {
        testing::FailingRead fault(n, kReadsOf);
        testing::ScanOutcome outcome = run.ScanOnly("c:\\bbs.log", tuning);
        if (!fault.Hit()) {
          EXPECT_EQ(outcome.scan, clean.scan) << what;
          EXPECT_EQ(outcome.names, clean.names) << what;
          ASSERT_EQ(outcome.pending.positions.size(), 1u) << what;
          EXPECT_EQ(outcome.pending.positions[0].offset, clean.pending.positions[0].offset) << what;
          EXPECT_EQ(outcome.pending.positions[0].line, clean.pending.positions[0].line) << what;
          EXPECT_EQ(outcome.pending.uploadLines, clean.pending.uploadLines) << what;
          break;
        }
        // The position file is read before the log, and fails as unreadable.
        if (outcome.scan.result == ScanLogResult::PositionUnreadable && logFailures == 0) continue;
        ASSERT_EQ(outcome.scan, testing::Failed(ScanLogResult::LogUnopenable)) << what << ", read " << n;
        ++logFailures;
        EXPECT_EQ(platform::LastErrorNumber(), EIO) << what << ", read " << n;
        // Only the name put there beforehand remains: names found before the failing read must not
        // stay in the list.
        EXPECT_EQ(run.downloads.size(), 1u) << what << ", read " << n;
        EXPECT_TRUE(outcome.pending.positions.empty()) << what << ", read " << n;
        EXPECT_EQ(outcome.pending.uploadLines, "") << what << ", read " << n;
      }
      // Reads of five bytes need 44 calls for 219 bytes, and 219 / 5 is 43, hence "greater than".
      // Fewer failures would mean that some reads were never made to fail.
      EXPECT_GT(logFailures, static_cast<int>(c.bytesPassed / kReadsOf)) << what;
      run.downloads.Clear();
    }
  }
}

}  // namespace
}  // namespace taly
