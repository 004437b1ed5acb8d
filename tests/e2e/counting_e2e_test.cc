// The counting run end to end on small BBS trees: logs, areas, lists, statistics.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "e2e/bbs_tree.h"
#include "e2e/stat_reader.h"
#include "fixtures/stat_file.h"
#include "lists/name_hash.h"
#include "lists/text_format.h"

namespace taly::testing {
namespace {

// Runs the program on small trees and compares what it prints and what it leaves on disk: the
// lists with their download counters, the activity log, the statistics, the upload log and the
// position files. CountingTree writes a complete default setup when it is built; a test then
// overwrites single files, which has to happen before RunWithControl, and reads the results back
// through the same tree. Progress and errors are expected on standard error, with just the banner
// on standard output. Expected counters follow from the start values in the two list constants
// plus the downloads in the logs.
const std::string kControl =
    "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\n"
    "BBSLog c:\\logs\\bbs.log\r\nMailerLog c:\\logs\\mailer.log\r\nMailerString Sending\r\n"
    "LogFile c:\\taly.log\r\nStatistics c:\\taly.sta\r\n";
// The third field names a list outside the area's directory; the Util area has none, so its list
// is the FILES.BBS in the directory itself.
const std::string kAreas = "Util c:\\files\\util\r\nGames c:\\files\\games c:\\lists\\games.bbs\r\n";
// Start values for the expected sums: FOO.ZIP 3, BAR.ZIP 1 and, below, CHESS.ARJ 7. The numbers
// are padded to the three places of CounterLength.
const std::string kUtilList = "FOO.ZIP        [  3] Foo\r\nBAR.ZIP        [  1] Bar\r\n";
const std::string kGamesList = "CHESS.ARJ      [  7] Chess\r\n";

std::string Dl(const std::string& name) { return ": 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }
// The word before the name has to match MailerString in kControl.
std::string Sending(const std::string& name) { return "+ 21 Dec 21:10:02 BINK Sending " + name + "\r\n"; }

// A tree with two areas (one list in its directory, one elsewhere) and two logs.
struct CountingTree : BbsTree {
  // The extra lines come after kControl, so they can add a keyword or give one a second time. A
  // test that rewrites c:\taly.ctl later loses them.
  CountingTree(const std::string& bbsLog, const std::string& mailerLog, const std::string& extraControl = "") {
    Write("c:\\taly.ctl", kControl + extraControl);
    Write("c:\\areas.txt", kAreas);
    Write("c:\\files\\util\\FILES.BBS", kUtilList);
    Write("c:\\lists\\games.bbs", kGamesList);
    Write("c:\\logs\\bbs.log", bbsLog);
    Write("c:\\logs\\mailer.log", mailerLog);
  }
  // A missing or unreadable statistics file gives an empty map, the same as a file without
  // entries. Tests that must tell these apart also check Exists.
  std::map<std::string, std::uint16_t> Totals() const { return StatTotals(Read("c:\\taly.sta").value_or("")).value_or(std::map<std::string, std::uint16_t>{}); }
};

TEST(CountingRun, SeveralLogsAndAreasWithOneRaiseByTheSum) {
  // FOO.ZIP is named twice in the BBS log and once in the mailer log. Its counter must go from 3
  // to 6 in one step, which shows that the logs are summed before a list is touched; CHESS.ARJ
  // goes from 7 to 8.
  CountingTree tree(Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\GAMES\\CHESS.ARJ") + Dl("C:\\FILES\\UTIL\\FOO.ZIP"),
                    Sending("C:\\FILES\\UTIL\\FOO.ZIP"));
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, kBannerText);
  EXPECT_EQ(r.err,
            "\xfe Reading config...\n"
            "\xfe Reading statistics...\n"
            "  Couldn't open stat file - creating new one\n"
            "\xfe Parsing c:\\logs\\bbs.log 3 files\n"
            "\xfe Parsing c:\\logs\\mailer.log 1 files\n"
            "\xfe Reading area config\n"
            "\xfe Scanning FILES.BBS\n"
            "  Incremented DLC for chess.arj by 1 to 8\n"
            "  Incremented DLC for foo.zip by 3 to 6\n"
            "\xfe Writing statistics...\n"
            "\xfe Cleaning up, done!\n\n");
  EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS"), "FOO.ZIP        [  6] Foo\r\nBAR.ZIP        [  1] Bar\r\n");
  // The backup holds the list as it was before the run.
  EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BAK"), kUtilList);
  // The list keeps its host name, and its backup takes the list's spelling.
  EXPECT_EQ(HostDirectoryNames(tree.Host("c:\\files\\util")), (std::vector<std::string>{"FILES.BAK", "FILES.BBS"}));
  EXPECT_EQ(tree.Read("c:\\lists\\games.bbs"), "CHESS.ARJ      [  8] Chess\r\n");
  EXPECT_EQ(tree.Totals(), (std::map<std::string, std::uint16_t>{{"c:\\files\\games\\chess.arj", 1},
                                                                   {"c:\\files\\util\\foo.zip", 3}}));
  std::string log = tree.Read("c:\\taly.log").value_or("");
  // Each line is searched for on its own, so this loop does not check their order.
  for (const char* line : {"TALY Begin, TALY 1.35\n", "TALY Parsing log: c:\\logs\\bbs.log\n", "TALY 3 files processed\n",
                           "TALY Reading area configuration into memory\n", "TALY Preprocessing downloads\n",
                           "TALY Sorting downloads\n", "TALY Incremented DLC for foo.zip by 3 to 6\n",
                           "TALY Writing statistics back to disk\n", "TALY End. 4 files processed ("}) {
    EXPECT_NE(log.find(PlatformText(line)), std::string::npos) << line;
  }
  EXPECT_EQ(log.substr(log.size() - PlatformText("\n\n").size()), PlatformText("\n\n"));
}

// The Debug dump of the statistics buckets shows the table that the run writes:
// the earlier total and this run's totals, each in its bucket, before the line
// that the statistics are written.
TEST(CountingRun, DebugBucketDumpShowsTheStatFileAsTheRunWritesIt) {
  CountingTree tree(Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\GAMES\\CHESS.ARJ") + Dl("C:\\FILES\\UTIL\\FOO.ZIP"),
                    "", "Debug Yes\r\n");
  // The earlier total belongs to a file that no log names, so it can reach the dump only from the
  // statistics file.
  WriteStatFixture(tree.Host("c:\\taly.sta"), {{"c:\\files\\util\\bar.zip", 5, 1000}});
  ProgramResult r = tree.RunWithControl();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::map<std::string, std::uint16_t> totals = tree.Totals();
  // The three names are bar.zip from the fixture and foo.zip and chess.arj from the log. The loop
  // below takes its expected counts from them, so a wrong set must stop the test here.
  ASSERT_EQ(totals.size(), 3u);
  std::string log = tree.Read("c:\\taly.log").value_or("");
  std::size_t written = log.find(PlatformText("TALY Writing statistics back to disk\n"));
  ASSERT_NE(written, std::string::npos) << log;
  int filledBuckets = 0;
  for (int b = 0; b < 101; ++b) {
    int fill = 0;
    // The expected fill is worked out from the names in the written file: a bucket holds each name
    // whose NameHash equals its number.
    for (const auto& [name, total] : totals) fill += NameHash(name) == b ? 1 : 0;
    filledBuckets += fill > 0 ? 1 : 0;
    // The words after the bucket number keep the search exact: "Bucket 1 is" cannot match the line
    // of bucket 10.
    std::string line = PlatformText(Format("TALY [Debug] Bucket %d is filled with %d elements\n", b, fill));
    std::size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    EXPECT_LT(at, written) << line;
  }
  // If NameHash gave no name a bucket from 0 to 100, each expected fill would be 0 and the loop
  // would say nothing about the names.
  EXPECT_GT(filledBuckets, 0);
}

TEST(CountingRun, NoSortRaisesEachRunOfAdjacentNames) {
  // The log order is FOO, FOO, BAR, FOO. Unsorted, the last FOO is not next to the first two, so
  // foo.zip is raised twice, 3 to 5 and then 5 to 6, with bar.zip from 1 to 2 in between.
  CountingTree tree(Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\UTIL\\BAR.ZIP") +
                        Dl("C:\\FILES\\UTIL\\FOO.ZIP"),
                    "");
  ProgramResult r = tree.RunWithControl({"ns"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("  Incremented DLC for foo.zip by 2 to 5\n  Incremented DLC for bar.zip by 1 to 2\n"
                       "  Incremented DLC for foo.zip by 1 to 6\n"),
            std::string::npos)
      << r.err;
  // The separate raises still add up to one total: 2 + 1 = 3.
  EXPECT_EQ(tree.Totals()["c:\\files\\util\\foo.zip"], 3);
  EXPECT_EQ(tree.Read("c:\\taly.log").value_or("").find("TALY Sorting downloads"), std::string::npos);
}

TEST(CountingRun, TicCompanionsInBothOrders) {
  for (bool before : {false, true}) {
    // The .TIC is logged after its file by default and ahead of it with "TicFile before". BAR.ZIP
    // follows the pair in both cases: with the default order it stands right after the .TIC, so it
    // would be dropped if the companion were looked for on the wrong side.
    std::string log = before ? Sending("C:\\FILES\\UTIL\\FOO.TIC") + Sending("C:\\FILES\\UTIL\\FOO.ZIP")
                             : Sending("C:\\FILES\\UTIL\\FOO.ZIP") + Sending("C:\\FILES\\UTIL\\FOO.TIC");
    CountingTree tree("", log + Sending("C:\\FILES\\UTIL\\BAR.ZIP"),
                      std::string("IgnoreTic Yes\r\n") + (before ? "TicFile before\r\n" : ""));
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, 0);
    // Three names are logged but two are reported, because the .TIC is not a file of its own.
    // FOO.ZIP is still among the two, yet its counter stays at 3 below; only BAR.ZIP goes from 1
    // to 2.
    EXPECT_NE(r.err.find("\xfe Parsing c:\\logs\\mailer.log 2 files\n"), std::string::npos) << r.err;
    EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS"), "FOO.ZIP        [  3] Foo\r\nBAR.ZIP        [  2] Bar\r\n");
  }
}

TEST(CountingRun, TicInADirectoryNameAndOnlyTicFilesGiveNothingToDo) {
  // The first name has .TIC in its directory only and must still be parsed as a file. No area
  // covers that directory, so no counter changes.
  CountingTree tree(Dl("C:\\FILES\\NEW.TIC\\FOO.ZIP"), Sending("C:\\FILES\\UTIL\\FOO.TIC"));
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("\xfe Parsing c:\\logs\\bbs.log 1 files\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("DLC"), std::string::npos) << r.err;
  // IgnoreTic is not set here, and a lone .TIC still gives 0 files. With nothing parsed the run
  // stops early, without creating statistics or a list backup.
  CountingTree only("", Sending("C:\\FILES\\UTIL\\FOO.TIC"));
  ProgramResult nothing = only.RunWithControl({"/x"});
  EXPECT_EQ(nothing.exitCode, 0);
  EXPECT_NE(nothing.err.find("\xfe Parsing c:\\logs\\mailer.log 0 files\n"
                             "\xfe The truth is out there. I want to believe.\n\xfe Nothing to do!\n\n"),
            std::string::npos)
      << nothing.err;
  EXPECT_FALSE(only.Exists("c:\\taly.sta"));
  EXPECT_FALSE(only.Exists("c:\\files\\util\\FILES.BAK"));
}

TEST(CountingRun, SkippedFilesAreReportedAndTheRunEndsWithZero) {
  // Each name fails at another stage: GONE.ZIP lies in a directory without an area or a list,
  // NEW.ZIP has an area but no entry in its list, and A.ZIP has an area whose list does not exist.
  CountingTree tree(Dl("C:\\FILES\\OLD\\GONE.ZIP") + Dl("C:\\FILES\\UTIL\\NEW.ZIP") + Dl("C:\\FILES\\MISSING\\A.ZIP"),
                    "", "");
  tree.Write("c:\\areas.txt", kAreas + "Missing c:\\files\\missing c:\\lists\\missing.bbs\r\n");
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("  Couldn't open c:\\lists\\missing.bbs, skipped!\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  No area for \"gone.zip\", skipping file!\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  new.zip not found in c:\\files\\util\\files.bbs, skipped!\n"), std::string::npos) << r.err;
  std::string log = tree.Read("c:\\taly.log").value_or("");
  EXPECT_NE(log.find("+ "), std::string::npos);
  EXPECT_NE(log.find("TALY No FILES.BBS for \"c:\\files\\old\\gone.zip\" in Area.Dat or c:\\files\\old\\"), std::string::npos);
  EXPECT_NE(log.find("TALY Couldn't open c:\\lists\\missing.bbs, file a.zip skipped"), std::string::npos);
  EXPECT_NE(log.find("TALY File new.zip not found in c:\\files\\util\\files.bbs skipped"), std::string::npos);
  // A skipped file must not enter the statistics, or the totals would run ahead of the counters in
  // the lists.
  EXPECT_TRUE(tree.Totals().empty());
}

TEST(CountingRun, CreatedCounterCountsInTheStatistics) {
  CountingTree tree(Dl("C:\\FILES\\UTIL\\NEW.ZIP") + Dl("C:\\FILES\\UTIL\\NEW.ZIP"), "");
  // The entry has a description but no counter in brackets, so the program has to insert one.
  tree.Write("c:\\files\\util\\FILES.BBS", kUtilList + "NEW.ZIP A new file\r\n");
  ProgramResult r = tree.RunWithControl();
  EXPECT_NE(r.err.find("  No existing DLC for new.zip, created new one!\n"), std::string::npos) << r.err;
  // The new counter starts from nothing and takes both downloads, giving 2. Its bracket stands one
  // column left of those in kUtilList, with seven blanks after the name instead of eight.
  EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS"), kUtilList + "NEW.ZIP       [  2] A new file\r\n");
  EXPECT_EQ(tree.Totals()["c:\\files\\util\\new.zip"], 2);
  EXPECT_NE(tree.Read("c:\\taly.log").value_or("").find(
                "# "),
            std::string::npos);
}

TEST(CountingRun, EmptyNameTouchesNoList) {
  // Two blanks follow DL-Z, so the name read is empty and FOO.ZIP is not taken as the download.
  CountingTree tree(": 21 Dec 20:03:10 MAX  DL-Z  FOO.ZIP\r\n", "");
  // An empty name has no directory either, which makes a list in the drive's root the one at risk.
  // Its continuation line starts with a blank and so has an empty first word.
  tree.Write("c:\\files.bbs", "FOO.ZIP Foo\r\n continuation line\r\n");
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("\xfe Parsing c:\\logs\\bbs.log 1 files\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  No area for \"\", skipping file!\n"), std::string::npos) << r.err;
  EXPECT_EQ(tree.Read("c:\\files.bbs"), "FOO.ZIP Foo\r\n continuation line\r\n");
}

TEST(CountingRun, TotalsAcrossTwoRunsAndOnlyAppendedLinesRead) {
  std::string first = Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\UTIL\\BAR.ZIP");
  CountingTree tree(first, "");
  ASSERT_EQ(tree.RunWithControl().exitCode, 0);
  // The old lines stay in front unchanged because the kept position points behind them. Only the
  // appended FOO.ZIP is read, so its counter goes 3, 4, 5 over the two runs while BAR.ZIP stays at
  // 2.
  tree.Write("c:\\logs\\bbs.log", first + Dl("C:\\FILES\\UTIL\\FOO.ZIP"));
  ProgramResult second = tree.RunWithControl();
  EXPECT_NE(second.err.find("\xfe Parsing c:\\logs\\bbs.log 1 files\n"), std::string::npos) << second.err;
  EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS"), "FOO.ZIP        [  5] Foo\r\nBAR.ZIP        [  2] Bar\r\n");
  EXPECT_EQ(tree.Totals(), (std::map<std::string, std::uint16_t>{{"c:\\files\\util\\bar.zip", 1},
                                                                   {"c:\\files\\util\\foo.zip", 2}}));
  // With /f the kept position is passed over and all three lines are read again.
  ProgramResult forced = tree.RunWithControl({"/f"});
  EXPECT_NE(forced.err.find("\xfe Parsing c:\\logs\\bbs.log 3 files\n"), std::string::npos) << forced.err;
}

TEST(CountingRun, WithoutAreaConfigurationFilesAreFoundInTheirDirectory) {
  CountingTree tree(Dl("C:\\FILES\\UTIL\\FOO.ZIP"), "");
  std::string control = kControl;
  // The length is taken from a copy of the line, which must match the one in kControl byte for
  // byte; otherwise the erase would cut into the BBSLog line.
  control.erase(control.find("AsciiAreaFile"), std::string("AsciiAreaFile c:\\areas.txt\r\n").size());
  tree.Write("c:\\taly.ctl", control);
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("  Incremented DLC for foo.zip by 1 to 4\n"), std::string::npos) << r.err;
  std::string log = tree.Read("c:\\taly.log").value_or("");
  EXPECT_NE(log.find("# "), std::string::npos);
  EXPECT_NE(log.find(PlatformText("TALY No area configuration for \"c:\\files\\util\\foo.zip\", used FILES.BBS in DL dir\n")),
            std::string::npos)
      << log;
}

TEST(CountingRun, MoreDownloadsThanATallyHoldsAreRaisedInSteps) {
  std::string log;
  // One raise takes at most 65535, so 65537 downloads need a second raise of 2. The counter wraps
  // at 65536: 3 + 65535 = 65538 gives 2, and 2 + 2 gives 4.
  for (int i = 0; i < 65537; ++i) log += Dl("C:\\FILES\\UTIL\\FOO.ZIP");
  CountingTree tree(log, "");
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("  Incremented DLC for foo.zip by 65535 to 2\n  Incremented DLC for foo.zip by 2 to 4\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(tree.Totals()["c:\\files\\util\\foo.zip"], 1);  // 65537 kept in 16 bits, as every total
}

TEST(CountingRun, MissingLogsAreSkipped) {
  CountingTree tree("", "");
  tree.Write("c:\\taly.ctl", kControl + "BBSLog c:\\logs\\none.log\r\n");
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0);
  // The search stops at the bracket and goes on behind it below, because the text in between tells
  // why the open failed and may differ between systems.
  EXPECT_NE(r.err.find("\xfe Parsing c:\\logs\\none.log unable to open, skipped\n  (c:\\logs\\none.log ("),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(")\n\xfe Nothing to do!\n\n"), std::string::npos) << r.err;
  EXPECT_NE(tree.Read("c:\\taly.log").value_or("").find("TALY Couldn't open c:\\logs\\none.log, rc="), std::string::npos);
}

TEST(CountingRun, FatalFailuresTouchNothing) {
  struct Case {
    std::string extraControl;
    std::string areas;
    std::string expected;
  };
  // The first two area files are malformed, one by a blank line and one by a missing field. The
  // third case has a good area file but names farea files that are not in the tree.
  const Case cases[] = {
      {"", "Util c:\\files\\util\r\n\r\n", "  Syntax error in ascii area file!\n"},
      {"", "OnlyOneField\r\n", "  Syntax error in ascii area file!\n"},
      {"MaxFilesIdx c:\\max\\maxfiles.idx\r\nFArea c:\\max\\farea.dat\r\n", kAreas,
       "  Couldn't open farea.dat/farea.idx!\n: "},
  };
  for (const Case& c : cases) {
    CountingTree tree(Dl("C:\\FILES\\UTIL\\FOO.ZIP"), "", c.extraControl + "UploadLog c:\\up.log\r\n");
    tree.Write("c:\\areas.txt", c.areas);
    // This log holds a caller, an upload and a download, so each kind of output would have
    // something to write if the failure came too late.
    tree.Write("c:\\logs\\bbs.log", ": 21 Dec 20:03:10 MAX  DL-Z C:\\FILES\\UTIL\\FOO.ZIP\r\n"
                                    "= 21 Dec 20:01:40 MAX  John Doe calling (U#=12)\r\n"
                                    ": 21 Dec 20:05:00 MAX  UL-Z NEWFILE.ZIP\"\r\n");
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, 1) << c.expected;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS"), kUtilList);
    // A kept position would make the next run start behind this download, and it would never be
    // counted.
    EXPECT_FALSE(tree.Exists("c:\\logs\\bbs.tly")) << "position kept although nothing was counted";
    // A missing upload log and an empty one are both accepted.
    EXPECT_EQ(tree.Read("c:\\up.log").value_or(""), "") << "uploads written although the run failed";
    EXPECT_FALSE(tree.Exists("c:\\taly.sta"));
    std::string log = tree.Read("c:\\taly.log").value_or("");
    const std::string end = PlatformText("TALY End.\n\n");
    // On a shorter log the subtraction below would wrap and substr would throw.
    ASSERT_GE(log.size(), end.size());
    EXPECT_EQ(log.substr(log.size() - end.size()), end) << log;
  }
  CountingTree missing(Dl("C:\\FILES\\UTIL\\FOO.ZIP"), "");
  // The areas.txt from kControl exists, so the failure comes from the second AsciiAreaFile line.
  missing.Write("c:\\taly.ctl", kControl + "AsciiAreaFile c:\\nowhere.txt\r\n");
  ProgramResult r = missing.RunWithControl();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("  Couldn't open ascii area file!\n: "), std::string::npos) << r.err;
}

TEST(CountingRun, StatFileThatCannotBeOpenedEndsTheRunFirst) {
  CountingTree tree(Dl("C:\\FILES\\UTIL\\FOO.ZIP"), "");
  // A missing statistics file is simply created; one that is there but cannot be opened must end
  // the run before a log is parsed, with lists and positions untouched.
  MakeHostDirs(tree.Host("c:\\taly.sta"));  // exists, but cannot be read as a file
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.find("Parsing"), std::string::npos) << r.err;
  EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS"), kUtilList);
  EXPECT_FALSE(tree.Exists("c:\\logs\\bbs.tly"));
}

TEST(CountingRun, UploadsAndPositionsAreWrittenAfterASuccessfulRun) {
  // The upload line does not name its user; that comes from the calling line before it. The quote
  // after FOO.ZIP is not part of the name.
  CountingTree tree(": 21 Dec 20:01:40 MAX  John Doe calling (U#=12)\r\n: 02 Feb 18:46:26 MAX  UL-Z FOO.ZIP\"\r\n" +
                        Dl("C:\\FILES\\UTIL\\FOO.ZIP"),
                    "", "UploadLog c:\\up.log\r\n");
  ASSERT_EQ(tree.RunWithControl().exitCode, 0);
  EXPECT_EQ(tree.Read("c:\\up.log"), PlatformText("02 Feb 18:46:26 UL: FOO.ZIP (by John Doe)\n"));
  EXPECT_TRUE(tree.Exists("c:\\logs\\bbs.tly"));
  ASSERT_EQ(tree.RunWithControl().exitCode, 0);
  // The second run finds nothing new behind the kept position, so the upload is not written again.
  EXPECT_EQ(tree.Read("c:\\up.log"), PlatformText("02 Feb 18:46:26 UL: FOO.ZIP (by John Doe)\n"));
}

TEST(CountingRun, LogsSharingAPositionFileAreReadOnce) {
  CountingTree tree(Dl("C:\\FILES\\UTIL\\FOO.ZIP"), "");
  // Both logs differ only in their extension and so map to the same c:\logs\bbs.tly. The second is
  // left out: FOO.ZIP goes from 3 to 4 and BAR.ZIP stays at 1.
  tree.Write("c:\\logs\\bbs.old", Dl("C:\\FILES\\UTIL\\BAR.ZIP"));
  tree.Write("c:\\taly.ctl", kControl + "BBSLog c:\\logs\\bbs.old\r\n");
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("\xfe Parsing c:\\logs\\bbs.old skipped, shares its position file c:\\logs\\bbs.tly with "
                       "c:\\logs\\bbs.log\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(tree.Read("c:\\taly.log").value_or("").find("! "), std::string::npos);
  EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS"), "FOO.ZIP        [  4] Foo\r\nBAR.ZIP        [  1] Bar\r\n");
}

}  // namespace
}  // namespace taly::testing
