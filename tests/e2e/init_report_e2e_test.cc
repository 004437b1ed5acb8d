// The initialisation run and the report run end to end.
#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>

#include "e2e/bbs_tree.h"
#include "e2e/stat_reader.h"
#include "fixtures/binary_writer.h"
#include "fixtures/maximus_files.h"

namespace taly::testing {
namespace {

// One /i run over two areas, with two patterns that both match Util and none that matches Games.
// Util must be handled once, its counters brought to the set width and its nonzero counter stored
// as a total, while the list of Games keeps every byte.
TEST(InitialisationRun, RewritesTheChosenAreasAndSeedsTheStatistics) {
  BbsTree tree;
  tree.Write("c:\\taly.ctl",
             "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nStatistics c:\\taly.sta\r\n"
             "LogFile c:\\taly.log\r\n");
  // The second area gives a list path of its own, outside its file directory; Util has none, so
  // its list is FILES.BBS in the directory.
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\nGames c:\\files\\games c:\\lists\\games.bbs\r\n");
  const std::string games = "CHESS.ARJ Chess\r\n";
  // Four kinds of line: a counter of the wrong width, an entry without one, a divider and a
  // continuation. The last two must come through unchanged.
  tree.Write("c:\\files\\util\\FILES.BBS", "FOO.ZIP [3] Foo\r\nBAR.ZIP Bar\r\n-- divider\r\n ZZZ continuation\r\n");
  tree.Write("c:\\lists\\games.bbs", games);
  ProgramResult r = tree.RunWithControl({"/i", "U*", "Util"});
  EXPECT_EQ(r.exitCode, 0);
  // The whole console text is compared, so an area initialized twice or a stray message would show
  // here.
  EXPECT_EQ(r.err,
            "\xfe Reading config...\n\xfe Initializing all counters\n\xfe Reading statistics...\n"
            "  Couldn't open stat file - creating new one\n\xfe Reading area config\n"
            "  Initializing area Util (c:\\files\\util\\files.bbs)\n\xfe Writing statistics...\n"
            "\xfe Cleaning up, done!\n\n");
  // The name is padded to 14 columns before the counter: 7 characters of FOO.ZIP and 7 spaces. The
  // 3 is kept and widened to three places, and BAR.ZIP starts at 0.
  EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS"),
            "FOO.ZIP       [  3] Foo\r\nBAR.ZIP       [  0] Bar\r\n-- divider\r\n ZZZ continuation\r\n");
  EXPECT_EQ(tree.Read("c:\\lists\\games.bbs"), games);
  auto totals = StatTotals(tree.Read("c:\\taly.sta").value_or(""));
  ASSERT_TRUE(totals);
  // BAR.ZIP has a counter of 0 and gets no entry; the key is the full path in lower case.
  EXPECT_EQ(*totals, (std::map<std::string, std::uint16_t>{{"c:\\files\\util\\foo.zip", 3}}));
  std::string log = tree.Read("c:\\taly.log").value_or("");
  EXPECT_NE(log.find(PlatformText("TALY Initializing file area Util (c:\\files\\util\\files.bbs), Type Auto\n")),
            std::string::npos);
  EXPECT_NE(log.find(PlatformText("TALY End. 1 file areas initialized.\n\n")), std::string::npos);
}

// The day the program takes as today, as the history writes it.
std::string TodayText() {
  std::time_t now = std::time(nullptr);
  // Ten characters such as 2024-01-31 and the closing zero fit with room to spare.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
  return text;
}

// The counters an initialisation run seeds are the history's starting totals,
// recorded once: runs after it add only what the lists gained since.
TEST(InitialisationRun, SeedsTheHistoryOnceWithTheCountersItSets) {
  // Four runs on one tree, each starting from the files the last one left: seed, seed again, count
  // a download, seed once more. Their order is what the test is about.
  BbsTree tree;
  tree.Write("c:\\taly.ctl",
             "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nHistory c:\\history.tsv\r\n"
             "BBSLog c:\\bbs.log\r\n");
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
  tree.Write("c:\\files\\util\\FILES.BBS", "FOO.ZIP [3] Foo\r\nBAR.ZIP Bar\r\nNEW.ZIP [12] New\r\n");
  ProgramResult first = tree.RunWithControl({"/i", "Util"});
  // The later checks compare with what this run wrote, so the test stops here if it failed.
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string today = TodayText();
  // One line for each counter above 0, in the order of the list: 3 for FOO.ZIP and 12 for NEW.ZIP.
  // BAR.ZIP has no counter and so no line.
  const std::string seeded = "day\tcount\tarea\tname\n" + today + "\t3\tUtil\tc:\\files\\util\\foo.zip\n" + today +
                             "\t12\tUtil\tc:\\files\\util\\new.zip\n";
  EXPECT_EQ(tree.Read("c:\\history.tsv"), seeded);
  ASSERT_EQ(tree.RunWithControl({"/i", "Util"}).exitCode, 0);
  EXPECT_EQ(tree.Read("c:\\history.tsv"), seeded) << "seeded twice";
  EXPECT_FALSE(tree.Read("c:\\taly.sta")) << "the history needs no statistics file";

  // The log gives a day and a month but no year, so the check below looks for the day from its
  // month on.
  tree.Write("c:\\bbs.log", "= 01 Jan 20:03:10 MAX  DL-Z C:\\FILES\\UTIL\\FOO.ZIP\r\n");
  ProgramResult counting = tree.RunWithControl();
  ASSERT_EQ(counting.exitCode, 0) << counting.err;
  std::string counted = tree.Read("c:\\history.tsv").value_or("");
  EXPECT_NE(counted.find("-01-01\t1\tUtil\tc:\\files\\util\\foo.zip\n"), std::string::npos) << counted;
  ASSERT_EQ(tree.RunWithControl({"/i", "Util"}).exitCode, 0);
  // The history now holds 3 seeded and 1 counted for FOO.ZIP, 4 together. Another /i must find
  // that nothing is left to add.
  EXPECT_EQ(tree.Read("c:\\history.tsv"), counted) << "the counted download seeded again";
}

// Three runs on one tree, going one step further each time: no area matches, an area matches but
// its list is absent, and the area file itself cannot be parsed. The first two end with 0, the
// last with 1.
TEST(InitialisationRun, NoMatchingAreaAndMissingListAndBadAreaFile) {
  BbsTree tree;
  tree.Write("c:\\taly.ctl", "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\n");
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
  // The area is called Util, so the lower-case pattern misses it, and the message lists the names
  // there are.
  ProgramResult none = tree.RunWithControl({"/i", "util"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_NE(none.err.find("\xfe Reading area config\n  No file area matches /i util\n"
                          "  The file areas are: Util\n"
                          "  (area names are matched with their case)\n\xfe Cleaning up, done!\n"),
            std::string::npos)
      << none.err;
  // Now the area matches, but no list was ever written into this tree; the area is skipped and the
  // run still succeeds.
  ProgramResult missing = tree.RunWithControl({"/i", "Util"});
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("  Couldn't open c:\\files\\util\\files.bbs, file area skipped!\n"), std::string::npos)
      << missing.err;
  // An area line with a name and no directory is a syntax error, which ends the run.
  tree.Write("c:\\areas.txt", "Util\r\n");
  ProgramResult bad = tree.RunWithControl({"/i", "Util"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("  Syntax error in ascii area file\n"), std::string::npos) << bad.err;
}

// Every failure of loading the areas ends the run before any list or the stat file
// is touched, with its console message, its log line and its end line.
TEST(InitialisationRun, AreaLoadFailuresEndTheRunAndTouchNothing) {
  struct Case {
    const char* what;
    std::string areaSetting;
    // These are the texts of the /i run; a counting run words the missing area file differently.
    std::string console;
    // Where the log gives an error number, the expected text stops just before it, so the number
    // itself is not compared.
    std::string logLine;
    std::string endLine;
  } cases[] = {
      {"no signature", "FArea c:\\max\\farea.dat", "  No valid Maximus 3.x farea.dat file!\n",
       "TALY c:\\max\\farea.dat is no valid Maximus 3.x farea.dat file", "TALY End. 0 files processed"},
      {"no farea.dat", "FArea c:\\max\\none.dat", "  Couldn't open file: ",
       "TALY Couldn't open c:\\max\\none.dat, errno=", "TALY End. 0 files processed"},
      {"no ascii area file", "AsciiAreaFile c:\\none.txt", "  Couldn't open ascii area file: ",
       "TALY Couldn't open c:\\none.txt, rc=", "TALY End. 0 files processed"},
      {"ascii syntax", "AsciiAreaFile c:\\areas.txt", "  Syntax error in ascii area file\n",
       "TALY Syntax error in ascii area file", "TALY End. 0 files processed"},
  };
  const std::string list = "FOO.ZIP Foo\r\n";
  for (const Case& c : cases) {
    // Every tree holds all the faults at once: a damaged farea.dat, an area file with a bad line,
    // and neither of the none files. The case's areaSetting picks the one that the run meets.
    BbsTree tree;
    tree.Write("c:\\taly.ctl", "CounterStyle 1\r\nCounterLength 3\r\nStatistics c:\\taly.sta\r\n"
                              "LogFile c:\\taly.log\r\n" + c.areaSetting + "\r\n");
    FareaBuilder areas;
    areas.AddArea("Util", "C:\\FILES\\UTIL\\");
    // Four bytes replace four, so the length and everything behind the signature stay as the index
    // expects them.
    tree.Write("c:\\max\\farea.dat", "NOPE" + areas.DatBytes().substr(4));
    tree.Write("c:\\max\\farea.idx", areas.IdxBytes());
    tree.Write("c:\\areas.txt", "Util\r\n");
    tree.Write("c:\\files\\util\\files.bbs", list);
    // The pattern matches every area, so an untouched list is due to the load failure and not to a
    // pattern that missed.
    ProgramResult r = tree.RunWithControl({"/i", "*"});
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_NE(r.err.find(c.console), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.err.find("Initializing area"), std::string::npos) << c.what;
    // A log that was not written reads as empty text, and the searches below then fail with the
    // case's name.
    std::string log = tree.Read("c:\\taly.log").value_or("");
    EXPECT_NE(log.find(c.logLine), std::string::npos) << c.what << ": " << log;
    EXPECT_NE(log.find(PlatformText(c.endLine + "\n\n")), std::string::npos) << c.what << ": " << log;
    // The list, its backup and the stat file are checked one by one, because a run that went on
    // too far could leave a trace in just one of them.
    EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), list) << c.what;
    EXPECT_FALSE(tree.Exists("c:\\files\\util\\files.bak")) << c.what;
    EXPECT_FALSE(tree.Exists("c:\\taly.sta")) << c.what;
  }
}

// Without Statistics no stat file is read or written, and the end line still
// counts the areas.
TEST(InitialisationRun, WithoutStatisticsNoStatFileIsTouched) {
  // Two areas and a log, but no Statistics setting. Both lists must still be rewritten and counted
  // in the end line.
  BbsTree tree;
  tree.Write("c:\\taly.ctl", "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\n"
                            "LogFile c:\\taly.log\r\n");
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\nNews c:\\files\\news\r\n");
  tree.Write("c:\\files\\util\\files.bbs", "FOO.ZIP [3] Foo\r\n");
  tree.Write("c:\\files\\news\\files.bbs", "NEWS.TXT News\r\n");
  ProgramResult r = tree.RunWithControl({"/i", "*"});
  EXPECT_EQ(r.exitCode, 0);
  // The lower-case word stands in both the reading and the writing message of a run with
  // Statistics, so one search rules out both.
  EXPECT_EQ(r.err.find("statistics"), std::string::npos) << r.err;
  EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), "FOO.ZIP       [  3] Foo\r\n");
  EXPECT_EQ(tree.Read("c:\\files\\news\\files.bbs"), "NEWS.TXT      [  0] News\r\n");
  std::string log = tree.Read("c:\\taly.log").value_or("");
  EXPECT_EQ(log.find("statistics"), std::string::npos) << log;
  EXPECT_NE(log.find(PlatformText("TALY End. 2 file areas initialized.\n\n")), std::string::npos) << log;
}

// A version-7 stat file holding the entries in their buckets.
std::string StatFile(const std::vector<std::pair<std::string, std::uint16_t>>& entries) {
  // The number of buckets is part of the format: the file carries no count of them, so a reader
  // has to expect exactly 101.
  std::vector<std::vector<std::pair<std::string, std::uint16_t>>> buckets(101);
  for (const auto& e : entries) {
    // The bucket is the sum of the name's bytes, kept to 16 bits, modulo 101. For c:\files\foo.zip
    // the sum is 1581, and 1581 % 101 = 66. The cast to unsigned char makes bytes above 127 add
    // their positive value where char is signed.
    unsigned short sum = 0;
    for (char c : e.first) sum = static_cast<unsigned short>(sum + static_cast<unsigned char>(c));
    buckets[sum % 101].push_back(e);
  }
  BinaryWriter w;
  w.U32(7);
  for (const auto& bucket : buckets) {
    // An empty bucket still writes its count of 0; leaving it out would shift all the buckets
    // after it.
    w.U16(static_cast<std::uint16_t>(bucket.size()));
    // The name's length comes before the name, which has no closing zero. Within a bucket the
    // entries keep the order in which they were given.
    for (const auto& [name, total] : bucket) w.U32(1000).U16(total).U16(static_cast<std::uint16_t>(name.size())).U32(0).Bytes(name);
  }
  return w.bytes();
}

// Noon local time on that day. tm_year counts from 1900 and tm_mon from 0, hence 96 and 1.
std::time_t Feb2nd1996() {
  struct tm tm {};
  tm.tm_year = 96;
  tm.tm_mon = 1;
  tm.tm_mday = 2;
  tm.tm_hour = 12;
  // A negative value lets mktime work out whether summer time applies.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The date sort looks the entries up without regard to case in a directory that
// spells them in upper case, and the second area of that directory sees the
// backup that the first one's rewrite left there in the same run.
TEST(InitialisationRun, DateSortFindsEachStampInUpperCaseDirectories) {
  BbsTree tree;
  tree.Write("c:\\taly.ctl", "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\n"
                            "SortBy date\r\nSortOrder ascending\r\n");
  tree.Write("c:\\areas.txt", "First c:\\files\\util\r\nSecond c:\\files\\util c:\\files\\util\\second.bbs\r\n");
  tree.Write("c:\\FILES\\UTIL\\FILES.BBS", "A.ZIP Alpha\r\nc.zip Gamma\r\nMISSING.ZIP Gone\r\nb.Zip Beta\r\n");
  // FILES.BAK does not exist yet when this list is written. The rewrite of the first area's list
  // makes it, before the second area is sorted.
  tree.Write("c:\\FILES\\UTIL\\SECOND.BBS", "FILES.BAK The old list\r\nA.ZIP Alpha\r\n");
  // Oldest first: the loop below stamps C.ZIP with 2 February 1996, B.ZIP with the 3rd and A.ZIP
  // with the 4th. The reverse of the alphabet shows that the date decides and not the name.
  const char* const byAge[] = {"C.ZIP", "B.ZIP", "A.ZIP"};
  for (int i = 0; i < 3; ++i) {
    tree.Write(std::string("c:\\FILES\\UTIL\\") + byAge[i], byAge[i]);
    // 86400 seconds are one day; access and modification time get the same value.
    struct utimbuf stamp {Feb2nd1996() + i * 86400, Feb2nd1996() + i * 86400};
    ::utime(tree.Host(std::string("c:\\FILES\\UTIL\\") + byAge[i]).c_str(), &stamp);
  }
  ProgramResult r = tree.RunWithControl({"/i", "*"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // MISSING.ZIP has no file and so no stamp, and ascending order puts it first. The others follow
  // by age, each name spelled as the list had it.
  EXPECT_EQ(tree.Read("c:\\FILES\\UTIL\\FILES.BBS"),
            "MISSING.ZIP   [  0] Gone\r\nc.zip         [  0] Gamma\r\nb.Zip         [  0] Beta\r\n"
            "A.ZIP         [  0] Alpha\r\n");
  // The backup was made in this run and is newer than the 1996 stamp of A.ZIP, so it comes last.
  // Had the lookup missed it, it would stand first, as MISSING.ZIP does above.
  EXPECT_EQ(tree.Read("c:\\FILES\\UTIL\\SECOND.BBS"), "A.ZIP         [  0] Alpha\r\nFILES.BAK     [  0] The old list\r\n");
}

// A day relative to today, as the history writes it: days after (or before)
// today, or the 15th of the month before (lastMonth).
std::string DayText(int days, bool lastMonth = false) {
  std::time_t now = std::time(nullptr);
  // The fields are copied because localtime returns a pointer to storage that a later call may
  // overwrite.
  std::tm day = *std::localtime(&now);
  // From noon, an hour gained or lost to a change of summer time cannot move the result to another
  // day.
  day.tm_hour = 12;
  if (lastMonth) {
    // In January this gives -1, which mktime turns into December of the year before.
    day.tm_mon -= 1;
    // Every month has a 15th. Keeping the 31st could run over into the next month, as 31 February
    // would.
    day.tm_mday = 15;
  } else {
    // The day may fall below 1: two days before 1 March is day -1 of March, which mktime turns
    // into 27 February, or the 28th in a leap year.
    day.tm_mday += days;
  }
  // Called for its effect on day, whose fields it brings into range; the time it returns is not
  // needed.
  std::mktime(&day);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &day);
  return text;
}

// The reports of a small history: all time, the last 7 days, the last month,
// each summed by hand here.
TEST(ReportRun, PeriodsOfTheHistoryEachWithTheirOutputsAndTokens) {
  // One history feeds three reports in a single /s run, each with its own period, output files and
  // templates. A second run then meets a damaged line in the same history.
  BbsTree tree;
  // RecentTextOut has no line template of its own and is expected to use that of TextLine, while
  // the Recent BBS output and the Month output set theirs.
  tree.Write("c:\\taly.ctl",
             "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nHistory c:\\history.tsv\r\n"
             "TextOut c:\\top.txt\r\nTextHeader All: @TOTAL@ in @FILES@ since @FIRST@\r\n"
             "TextLine @RANK@ @NAME@ @DLS@ @SHARE@ @AREA@ @LAST@ @DESC@\r\n"
             "RecentDays 7\r\nRecentTextOut c:\\week.txt\r\nRecentTextHeader Week: @TOTAL@ in @FILES@ since @FIRST@\r\n"
             "RecentBBSOut c:\\week.bbs\r\nRecentBBSLine @NAME@ @DLS@\r\nRecentBBSFooter --\r\n"
             "MonthTextOut c:\\month.txt\r\nMonthTextLine @NAME@ @DLS@ @SHARE@\r\nMonthTextFooter @TOTAL@\r\n");
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
  // BAR.ZIP has 2 in the list and 6 in the history. The report must show 6, which proves that it
  // counts from the history and takes just the description from here.
  tree.Write("c:\\files\\util\\FILES.BBS", "FOO.ZIP [  9] Foo tool\r\nBAR.ZIP [  2] Bar tool\r\n");
  const std::string lastMonth = DayText(0, true);
  std::string history = "day\tcount\tarea\tname\n";
  // The oldest line names the area Old, yet the report must print Util for BAR.ZIP, as its newer
  // line has it.
  history += "2020-01-01\t5\tOld\tc:\\files\\util\\bar.zip\n";
  history += lastMonth + "\t2\tUtil\tc:\\files\\util\\foo.zip\n";
  // This file is not in the list, so its description comes out empty.
  history += lastMonth + "\t1\tUtil\tc:\\files\\util\\gone.zip\n";
  history += DayText(-2) + "\t3\tUtil\tc:\\files\\util\\foo.zip\n";
  history += DayText(-1) + "\t1\tUtil\tc:\\files\\util\\bar.zip\n";
  // Written last but not the newest: the report must take the latest day as @LAST@ for FOO.ZIP,
  // not the day of the last line.
  history += DayText(-30) + "\t4\tUtil\tc:\\files\\util\\foo.zip\n";
  tree.Write("c:\\history.tsv", history);
  ProgramResult r = tree.RunWithControl({"/s"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // FOO.ZIP has 2 + 3 + 4 = 9, BAR.ZIP 5 + 1 = 6 and GONE.ZIP 1, together 16. The shares 56.25 and
  // 6.25 lie exactly halfway and print as 56.2 and 6.2.
  EXPECT_EQ(tree.Read("c:\\top.txt"), "All: 16 in 3 since 2020-01-01\r\n"
                                      "  1 FOO.ZIP         9 56.2% Util " + DayText(-2) + " Foo tool\r\n"
                                      "  2 BAR.ZIP         6 37.5% Util " + DayText(-1) + " Bar tool\r\n"
                                      "  3 GONE.ZIP        1 6.2% Util " + lastMonth + " \r\n");
  // Within seven days lie the 3 of FOO.ZIP and the 1 of BAR.ZIP: 4 in all, so 75 and 25 percent.
  // The first day is that of the period, not of the whole history.
  EXPECT_EQ(tree.Read("c:\\week.txt"), "Week: 4 in 2 since " + DayText(-2) + "\r\n"
                                       "  1 FOO.ZIP         3 75.0% Util " + DayText(-2) + " Foo tool\r\n"
                                       "  2 BAR.ZIP         1 25.0% Util " + DayText(-1) + " Bar tool\r\n");
  EXPECT_EQ(tree.Read("c:\\week.bbs"), "FOO.ZIP         3\r\nBAR.ZIP         1\r\n--\r\n");
  std::string month = tree.Read("c:\\month.txt").value_or("");
  // The 30 days before today may fall in the last month too.
  bool thirtyDaysAgoLastMonth = DayText(-30).substr(0, 7) == lastMonth.substr(0, 7);
  // When the day 30 days ago is in last month, its 4 joins the 2 of FOO.ZIP: 6 of 7 is 85.7
  // percent. Otherwise it is 2 of 3, 66.7 percent.
  EXPECT_EQ(month, thirtyDaysAgoLastMonth ? "FOO.ZIP         6 85.7%\r\nGONE.ZIP        1 14.3%\r\n7\r\n"
                                          : "FOO.ZIP         2 66.7%\r\nGONE.ZIP        1 33.3%\r\n3\r\n");
  tree.Write("c:\\history.tsv", history + "yesterday\t1\tUtil\tx.zip\n");
  ProgramResult damaged = tree.RunWithControl({"/s"});
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_NE(damaged.err.find("  Error reading the history c:\\history.tsv (damaged history: line 8: the day is not a "
                             "date written YYYY-MM-DD)\n"),
            std::string::npos)
      << damaged.err;
}

// A tree ready for /s without any area source: a stat file with three entries and files on disk
// for just two of them. The constructor does all the work, so a test can run the program at once.
struct ReportTree : BbsTree {
  ReportTree() {
    Write("c:\\taly.ctl",
          "CounterStyle 1\r\nCounterLength 3\r\nStatistics c:\\taly.sta\r\nTextOut c:\\top.txt\r\n"
          "TextHeader Top files\r\nTextLine @RANK@. @NAME@ @DLS@ @DATE@ @SIZE@\r\nTextFooter --\r\n"
          "BBSOut c:\\top.bbs\r\nBBSLine @RANK@ @NAME@\r\nBBSPageHeader [page]\r\nBBSPageFooter [end]\r\nPageLength 2\r\n");
    // No file is written for gone.zip, so its date and size cannot be looked up.
    Write("c:\\taly.sta", StatFile({{"c:\\files\\util\\foo.zip", 42}, {"c:\\files\\util\\bar.zip", 7},
                                    {"c:\\files\\gone.zip", 3}}));
    // 1536 bytes are one and a half K and print as 1K, and the 10 bytes below print as 0K: sizes
    // are rounded down.
    Write("c:\\files\\util\\foo.zip", std::string(1536, 'f'));
    Write("c:\\files\\util\\bar.zip", std::string(10, 'b'));
    struct utimbuf stamp {Feb2nd1996(), Feb2nd1996()};
    ::utime(Host("c:\\files\\util\\foo.zip").c_str(), &stamp);
    ::utime(Host("c:\\files\\util\\bar.zip").c_str(), &stamp);
  }
};

// The same tree is reported twice, first with the files looked up and then with /!, which must
// give n/a even for files that exist. The second run replaces the first one's output.
TEST(ReportRun, WritesBothOutputsWithAndWithoutFileLookups) {
  ReportTree tree;
  ProgramResult r = tree.RunWithControl({"/s"});
  EXPECT_EQ(r.exitCode, 0);
  // The area settings are missing here, which costs a notice but does not stop the report.
  EXPECT_EQ(r.err,
            "\xfe Reading config...\n"
            "  Area.Dat and ASCII Areafile not specified. CD-ROM/Init Runs not possible.\n"
            "\xfe Creating statistics output\n\xfe Reading statistics (may take a while)...\n"
            "\xfe Sorting downloads...\n\xfe Writing output...\n\xfe Cleaning up, done!\n\n");
  EXPECT_EQ(tree.Read("c:\\top.txt"),
            "Top files\r\n"
            "  1. FOO.ZIP        42 Feb/02/96     1K\r\n"
            "  2. BAR.ZIP         7 Feb/02/96     0K\r\n"
            "  3. GONE.ZIP        3 n/a    n/a\r\n"
            "--\r\n");
  // With PageLength 2 the first page carries one record and the second two, each page between its
  // own header and footer. Names are padded to 12 columns.
  EXPECT_EQ(tree.Read("c:\\top.bbs"), "[page]\r\n  1 FOO.ZIP     \r\n[end]\r\n[page]\r\n  2 BAR.ZIP     \r\n  3 GONE.ZIP    \r\n[end]\r\n");
  ASSERT_EQ(tree.RunWithControl({"/s", "/!"}).exitCode, 0);
  EXPECT_EQ(tree.Read("c:\\top.txt"),
            "Top files\r\n"
            "  1. FOO.ZIP        42 n/a    n/a\r\n"
            "  2. BAR.ZIP         7 n/a    n/a\r\n"
            "  3. GONE.ZIP        3 n/a    n/a\r\n"
            "--\r\n");
}

// First no Statistics setting at all, then one that names a file that does not exist. The two fail
// with different messages, and the first must not create the output.
TEST(ReportRun, PreconditionAndStatFileFailures) {
  BbsTree tree;
  tree.Write("c:\\taly.ctl", "CounterStyle 1\r\nCounterLength 3\r\nTextOut c:\\top.txt\r\nTextLine @NAME@\r\n");
  ProgramResult r = tree.RunWithControl({"/s"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("  TextOut and BBSOut or Statfile not defined in taly.ctl\n"), std::string::npos) << r.err;
  EXPECT_FALSE(tree.Exists("c:\\top.txt"));
  tree.Write("c:\\taly.ctl", "CounterStyle 1\r\nCounterLength 3\r\nTextOut c:\\top.txt\r\nTextLine @NAME@\r\n"
                             "Statistics c:\\none.sta\r\n");
  ProgramResult missing = tree.RunWithControl({"/s"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("  Error reading from stat file\n"), std::string::npos) << missing.err;
}

// The level character of the activity log line that holds message, or '-' when none does.
char LevelOf(const std::string& log, const std::string& message) {
  std::size_t at = log.find(message);
  if (at == std::string::npos) return '-';
  // The search runs backwards from the message to the line end before it. In "* a\n! b" the
  // message b is at 6 and the line end at 3, so the level is the character at 4, the '!'.
  std::size_t start = log.rfind('\n', at);
  // The first line of the log has no line end before it and starts at 0.
  return log[start == std::string::npos ? 0 : start + 1];
}

TEST(ReportRun, EveryOutcomeHasItsMessageLogLineAndExitCode) {
  // No tree here writes c:\areas.txt, and the cases that complete show that a report does without
  // it. The two line templates are always set, so the cases differ in outputs and stat file alone.
  const std::string base = "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nLogFile c:\\taly.log\r\n"
                           "TextLine @NAME@\r\nBBSLine @NAME@\r\n";
  const std::string stat = StatFile({{"c:\\files\\foo.zip", 42}});
  std::string version6 = stat;
  // The first byte holds the low part of the version that StatFile writes as 7; the rest of the
  // file stays valid, so the version alone is refused.
  version6[0] = 6;
  struct Case {
    const char* what;
    std::string control;
    std::string statBytes;  // empty: no stat file
    int exitCode;
    std::string console;   // the run's last console line, or its start for error reports
    std::string logLine;   // at level 4 ('!'), or empty for a run that completes
  } cases[] = {
      {"no stat file set", base + "TextOut c:\\top.txt\r\n", stat, 1,
       "  TextOut and BBSOut or Statfile not defined in taly.ctl\n",
       "TALY TextOut and BBSOut or Statfile not defined in taly.ctl"},
      {"no output set", base + "Statistics c:\\taly.sta\r\n", stat, 1,
       "  TextOut and BBSOut or Statfile not defined in taly.ctl\n",
       "TALY TextOut and BBSOut or Statfile not defined in taly.ctl"},
      {"missing stat file", base + "Statistics c:\\taly.sta\r\nTextOut c:\\top.txt\r\n", "", 1,
       "  Error reading from stat file\n", "TALY Non existing or incompatible stat file (c:\\taly.sta, rc=2)"},
      {"version 6", base + "Statistics c:\\taly.sta\r\nTextOut c:\\top.txt\r\n", version6, 1,
       "  Error reading from stat file\n", "TALY Non existing or incompatible stat file (c:\\taly.sta, rc="},
      {"damaged", base + "Statistics c:\\taly.sta\r\nTextOut c:\\top.txt\r\n", stat.substr(0, stat.size() - 1), 1,
       "  Error reading from stat file\n", "TALY Non existing or incompatible stat file (c:\\taly.sta, rc="},
      {"padded after the last bucket", base + "Statistics c:\\taly.sta\r\nTextOut c:\\top.txt\r\n",
       stat + std::string(128, '\x1a'), 0, "\xfe Cleaning up, done!\n\n", ""},
      {"text output", base + "Statistics c:\\taly.sta\r\nTextOut c:\\nodir\\top.txt\r\nBBSOut c:\\top.bbs\r\n",
       stat, 1, "  Couldn't write text output file: ", "TALY Error creating c:\\nodir\\top.txt (rc="},
      {"BBS output", base + "Statistics c:\\taly.sta\r\nTextOut c:\\top.txt\r\nBBSOut c:\\nodir\\top.bbs\r\n",
       stat, 1, "  Couldn't write BBS output file: ", "TALY Error creating c:\\nodir\\top.bbs (rc="},
      {"HTML page", base + "Statistics c:\\taly.sta\r\nTextOut c:\\top.txt\r\nHtmlOut c:\\nodir\\top.htm\r\n", stat,
       1, "  Couldn't write HTML output file: ", "TALY Error creating c:\\nodir\\top.htm (rc="},
      {"HTML page alone", base + "Statistics c:\\taly.sta\r\nHtmlOut c:\\top.htm\r\n", stat, 0,
       "\xfe Cleaning up, done!\n\n", ""},
      {"done", base + "Statistics c:\\taly.sta\r\nTextOut c:\\top.txt\r\n", stat, 0, "\xfe Cleaning up, done!\n\n", ""},
  };
  for (const Case& c : cases) {
    BbsTree tree;
    tree.Write("c:\\taly.ctl", c.control);
    if (!c.statBytes.empty()) tree.Write("c:\\taly.sta", c.statBytes);
    ProgramResult r = tree.RunWithControl({"/s"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    // A completed run ends with two line ends and a failed one with one. Starting the backward
    // search before them finds the line end ahead of the last line of text.
    std::size_t lastLine = r.err.rfind('\n', r.err.size() - (c.exitCode == 0 ? 3 : 2));
    // Only as many characters as the case gives are compared, since an error line goes on with the
    // path and the reason.
    EXPECT_EQ(r.err.substr(lastLine + 1, c.console.size()), c.console) << c.what << "\n" << r.err;
    if (!c.statBytes.empty()) {
      // A report must leave the stat file byte for byte as it was, including one that it refuses.
      EXPECT_EQ(tree.Read("c:\\taly.sta"), c.statBytes) << c.what;
    }
    std::string log = tree.Read("c:\\taly.log").value_or("");
    // The start line is expected at level '*' in every case, so even a run that fails its first
    // check has logged that it began.
    EXPECT_EQ(LevelOf(log, PlatformText("TALY Creating statistics output...\n")), '*') << c.what << "\n" << log;
    if (!c.logLine.empty()) {
      EXPECT_EQ(LevelOf(log, c.logLine), '!') << c.what << "\n" << log;
    }
    // The end line of a report has no count behind the full stop, unlike that of an
    // initialisation, and it must be written after failures too.
    EXPECT_EQ(LevelOf(log, "TALY End." + PlatformText("\n\n")), '+') << c.what << "\n" << log;
    if (c.exitCode == 0) {
      // A run that completes must have no line at the error level after the first.
      EXPECT_EQ(log.find("\n! "), std::string::npos) << c.what << "\n" << log;
      // The case with the HTML page alone sets no text output, so there is no top.txt to compare.
      bool textOut = c.control.find("TextOut") != std::string::npos;
      if (textOut) {
        // The template is the name alone, so the line is FOO.ZIP padded to 12 columns.
        EXPECT_EQ(tree.Read("c:\\top.txt"), "FOO.ZIP     \r\n") << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace taly::testing
