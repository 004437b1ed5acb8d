// The initialisation run: lists in, lists out for fresh and realigned fields,
// blocks and both sorts, the statistics it seeds, its failures, and a run over a
// small sample BBS.
#include "counters/initdlc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>

#include "counters/counter_test_support.h"
#include "lists/name_hash.h"
#include "platform/fault_injection.h"
#include "support/recording_run_log.h"

namespace taly {
namespace {

using taly::testing::HostFileExists;
using namespace counter_testing;

// Lists are written to a temporary drive C, rewritten, and compared byte for byte with what is
// expected; tables of cases go through CheckCases and RunInit, which give each case a drive of its
// own. Tests that need file dates, earlier statistics or failing file operations set those up
// before the call. The CounterInitAreas tests start from an area file and patterns instead. Fresh
// fields are expected at offset 14, or 32 in a datelist, three digits wide in square brackets,
// unless a tweak changes that.
const char* const kList = "c:\\area\\files.bbs";
const char* const kDownloadDir = "c:\\area\\";

// Different names can share a bucket, so the name is compared too, exactly as the lower-case form
// kept there. An empty result means no entry, which differs from a total of 0.
std::optional<std::uint16_t> TotalOf(const StatTable& stats, std::string_view name) {
  for (const StatEntry& entry : stats.Bucket(NameHash(name))) {
    if (entry.Name == name) return entry.Total;
  }
  return std::nullopt;
}

// Gives a host file the local date and time given.
void SetLocalStamp(const std::string& hostPath, int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // A negative value lets mktime work out whether daylight saving applies on that date; a fixed 0
  // could shift summer stamps by an hour.
  local.tm_isdst = -1;
  auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  std::filesystem::last_write_time(hostPath, std::chrono::file_clock::from_sys(when));
}

struct InitCase {
  const char* what;
  std::string before;
  std::string after;
  Tweak tweak = nullptr;
  bool datelist = false;
};

// Rewrites c:\area\files.bbs holding before; the download directory c:\area\ holds
// the named files.
std::string RunInit(const std::string& before, Tweak tweak, bool datelist, StatTable* stats = nullptr) {
  TempDriveC dir;
  WriteHostFile(dir / "area/files.bbs", before);
  Settings settings = BaseSettings(tweak);
  InitListResult rc = CounterInitList(kList, kDownloadDir, datelist, settings, stats);
  EXPECT_EQ(rc, kInitDone);
  // Each table case also checks that the former bytes are kept in the .bak file, the empty list
  // included.
  EXPECT_EQ(ReadHostFile(dir / "area/files.bak"), before);
  return ReadHostFile(dir / "area/files.bbs").value_or("<missing>");
}

void CheckCases(const std::vector<InitCase>& cases) {
  for (const InitCase& c : cases) EXPECT_EQ(RunInit(c.before, c.tweak, c.datelist), c.after) << c.what;
}

// A fresh field holds 0 and goes one blank behind a name that reaches past the column:
// LONGFILENAME.ZIP has 16 characters, so its field starts at 17. Brackets without a plain number,
// such as [5x], stay as text. MaxDescLen limits the whole line: with 24, the 14 columns, the 5 of
// the field and a blank leave 4 characters, "a lo". Literals are split behind \xff because a
// following d or b would be read as part of the hex escape.
TEST(CounterInitList, GivesEveryEntryAFreshFieldAtTheColumn) {
  CheckCases({
      {"name only", "ABCD.ZIP\r\n", To("ABCD.ZIP ", 14) + "[    0]\r\n", [](Settings& s) { s.CounterLength = 5; }},
      {"zero padded", "a.zip desc\r\n", To("a.zip ", 14) + "[000] desc\r\n", [](Settings& s) { s.ZeroPadd = true; }},
      {"name beyond the column", "LONGFILENAME.ZIP desc\r\n", "LONGFILENAME.ZIP [  0] desc\r\n"},
      {"flag word", "a.zip /b desc\r\n", To("a.zip /b ", 14) + "[  0] desc\r\n"},
      {"datelist", "a.zip 1-2-99 1234 desc\r\n", To("a.zip 1-2-99 1234 ", 32) + "[  0] desc\r\n", nullptr, true},
      {"datelist one word", "a.zip 1-2-99\r\n", To("a.zip 1-2-99 ", 32) + "[  0]\r\n", nullptr, true},
      {"no field in front of a bad bracket", "a.zip [5x] d\r\n", To("a.zip ", 14) + "[  0] [5x] d\r\n"},
      {"end blanks dropped", "a.zip desc  \r\n", To("a.zip ", 14) + "[  0] desc\r\n"},
      {"end backslashes kept", "a.zip unpack to C:\\UTIL\\ \\ \r\n", To("a.zip ", 14) + "[  0] unpack to C:\\UTIL\\ \\\r\n"},
      {"last line without line end", "a.zip d", To("a.zip ", 14) + "[  0] d\r\n"},
      {"name upper case only", "a.zip /b desc\r\n", To("A.ZIP /b ", 14) + "[  0] desc\r\n",
       [](Settings& s) { s.FilenamesUppercase = true; }},
      {"hard spaces killed", "a.zip\xff" "desc\xff\r\n", To("a.zip ", 14) + "[  0] desc\r\n",
       [](Settings& s) { s.KillHardSpace = true; }},
      {"hard spaces kept", "a\xff" "b d\r\n", To("a\xff" "b ", 14) + "[  0] d\r\n"},
      {"cut to MaxDescLen", "a.zip a long description\r\n- a long separator line\r\n",
       To("a.zip ", 14) + "[  0] a lo\r\n- a long separator line\r\n", [](Settings& s) { s.MaxDescLen = 24; }},
      {"empty list", "", ""},
  });
}

// An existing field keeps its value but takes the configured brackets and width. One left of
// offset 14 moves right to it, one at 14 stays, and one further right comes back to 15, or to one
// blank behind a longer name. The width is a minimum, so 12345 keeps its five digits. Values are
// held in 16 bits: 70000 comes back as 70000 - 65536 = 4464.
TEST(CounterInitList, RealignsExistingFieldsKeepingTheirValue) {
  CheckCases({
      {"angle field", "a.zip <7> desc\r\n", To("a.zip ", 14) + "[  7] desc\r\n"},
      {"square closed by parenthesis", "a.zip [7) desc\r\n", To("a.zip ", 14) + "[  7] desc\r\n"},
      {"left of the column", "ABCD.ZIP  [3] d\r\n", To("ABCD.ZIP", 14) + "[  3] d\r\n"},
      {"at the column", To("ABCD.ZIP", 14) + "[3] d\r\n", To("ABCD.ZIP", 14) + "[  3] d\r\n"},
      {"right of the column", To("ABCD.ZIP", 20) + "[3] d\r\n", To("ABCD.ZIP", 15) + "[  3] d\r\n"},
      {"right of the column behind a long name", "LONGERFILENAME.ZIP    [3] d\r\n", "LONGERFILENAME.ZIP [  3] d\r\n"},
      {"flag word kept when moved left", To("a.zip /b", 20) + "{12} d\r\n", To("a.zip /b", 15) + "[ 12] d\r\n"},
      {"datelist field", "a.zip 1-2-99 1234 (4) d\r\n", To("a.zip 1-2-99 1234", 32) + "[  4] d\r\n", nullptr, true},
      {"datelist field in place of a word", To("a.zip 1-2-99 ", 32) + "[  5] \r\n", To("a.zip 1-2-99 ", 32) + "[  5]\r\n",
       nullptr, true},
      {"wider than the field", "a.zip [12345] d\r\n", To("a.zip ", 14) + "[12345] d\r\n"},
      {"16-bit value", "a.zip [70000] d\r\n", To("a.zip ", 14) + "[4464] d\r\n"},
      {"zero padded", "a.zip [ 7 ] d\r\n", To("a.zip ", 14) + "<00007> d\r\n", [](Settings& s) {
         s.CounterStyle = 4;
         s.CounterLength = 5;
         s.ZeroPadd = true;
       }},
      {"name upper case", "a.zip [3] desc\r\n", To("A.ZIP ", 14) + "[  3] desc\r\n",
       [](Settings& s) { s.FilenamesUppercase = true; }},
  });
}

// Neither 5000 characters of text nor a name of 1504 may be cut or split. In the date-sorted case
// neither file exists, and the entries keep their list order, although a sort by line would put
// a.zip first.
TEST(CounterInitList, LongLinesAndNamesComeThroughWhole) {
  const std::string text(5000, 'd');
  const std::string name = std::string(1500, 'n') + ".zip";
  CheckCases({
      {"fresh field", "a.zip " + text + "\r\n", To("a.zip ", 14) + "[  0] " + text + "\r\n"},
      {"realigned field", To("a.zip", 30) + "<9> " + text + "\r\n", To("a.zip", 15) + "[  9] " + text + "\r\n"},
      {"long name", name + " " + text + "\r\n", name + " [  0] " + text + "\r\n"},
      {"long name sorted by date", name + " x\r\na.zip\r\n", name + " [  0] x\r\n" + To("a.zip ", 14) + "[  0]\r\n",
       [](Settings& s) {
         s.SortBy = kSortByDate;
         s.SortOrder = kSortOrderAscending;
       }},
      {"non-entry line", " " + text + "  \r\n", " " + text + "  \r\n"},
  });
}

// Header starts with a letter and so counts as an entry: it gets a field and loses its end blanks,
// while the lines after it keep theirs. With SkipLines at 1 the same line is copied untouched,
// whatever KillHardSpace and MaxDescLen say.
TEST(CounterInitList, CopiesNonEntryLinesAsRead) {
  const std::string header = "Header \xff line  \r\n";
  const std::string others = "  continued \xff  \r\n-----\r\n\r\n";
  CheckCases({
      {"blank-led, dash-led and empty lines", header + others + "x",
       To("Header ", 14) + "[  0] \xff line\r\n" + others + "x"},
      {"skipped lines", header + others, header + others, [](Settings& s) {
         s.SkipLines = 1;
         s.KillHardSpace = true;
         s.MaxDescLen = 5;
       }},
  });
}

// The BBS's lister takes lines that begin with a blank or below, a "-", a byte of
// 127 or above (box art), or a "+", and blanks followed by "|" or "+", as comments
// and continuations: they come through as they are and end a block.
TEST(CounterInitList, LeavesCommentsAndContinuationsAlone) {
  // The first case turns KillHardSpace on to show that the \xff inside the box stays: the setting
  // reaches entry lines only.
  const std::string boxArt = "\xc9\xcd\xcd\xcd\xbb\r\n\xba Utilities \xff\xba\r\n\xc8\xcd\xcd\xcd\xbc\r\n";
  const std::string continued = "+ continued  \r\n   | continued\r\n  + continued\r\n\tindented\r\n\x7f\r\n";
  CheckCases({
      {"box art and continuations", boxArt + "B.ZIP x\r\n" + continued + "A.ZIP y\r\n",
       boxArt + To("B.ZIP ", 14) + "[  0] x\r\n" + continued + To("A.ZIP ", 14) + "[  0] y\r\n",
       [](Settings& s) { s.KillHardSpace = true; }},
      {"each block sorted on its own", "B.ZIP\r\nA.ZIP\r\n+ more\r\nD.ZIP\r\nC.ZIP\r\n",
       To("A.ZIP ", 14) + "[  0]\r\n" + To("B.ZIP ", 14) + "[  0]\r\n+ more\r\n" + To("C.ZIP ", 14) +
           "[  0]\r\n" + To("D.ZIP ", 14) + "[  0]\r\n",
       [](Settings& s) {
         s.SortBy = kSortByName;
         s.SortOrder = kSortOrderAscending;
       }},
  });
}

// A tab ends the name, stays in the line and counts as one character towards the column:
// LHA213.EXE and the tab make 11, and three blanks bring the field to 14. The change to upper case
// stops at the tab.
TEST(CounterInitList, TabsSeparateTheNameFromTheRest) {
  CheckCases({
      {"fresh field behind the tab", "LHA213.EXE\tLHA 2.13 archiver\r\n", "LHA213.EXE\t   [  0] LHA 2.13 archiver\r\n"},
      {"existing field behind a tab", "a.zip\t[7] d\r\n", To("a.zip\t", 14) + "[  7] d\r\n"},
      {"name only, then a tab", "A.ZIP\t\r\n", To("A.ZIP\t", 14) + "[  0]\r\n"},
      {"upper case up to the tab", "a.zip\tdesc\r\n", To("A.ZIP\t", 14) + "[  0] desc\r\n",
       [](Settings& s) { s.FilenamesUppercase = true; }},
  });
}

// The rewrite keeps the list's own line ends and its end-of-file mark.
TEST(CounterInitList, KeepsTheListsLineEndsAndEndOfFileMark) {
  // A last line without an end is given one, a bare line feed where the list uses those; otherwise
  // a.zip would run into b.zip once the sort moves it up. From the \x1a byte on nothing is treated
  // as an entry, so the b.zip behind it gets no field.
  CheckCases({
      {"bare line feeds", "a.zip x\n-- y \n b\n", To("a.zip ", 14) + "[  0] x\n-- y \n b\n"},
      {"last line of a bare line feed list", "b.zip\na.zip x", To("b.zip ", 14) + "[  0]\n" + To("a.zip ", 14) + "[  0] x\n"},
      {"last line moved up by the sort", "b.zip\na.zip", To("a.zip ", 14) + "[  0]\n" + To("b.zip ", 14) + "[  0]\n",
       [](Settings& s) {
         s.SortBy = kSortByName;
         s.SortOrder = kSortOrderAscending;
       }},
      {"mixed line ends", "a.zip\r\nb.zip\n", To("a.zip ", 14) + "[  0]\r\n" + To("b.zip ", 14) + "[  0]\n"},
      {"end of file mark", "a.zip x\r\n\x1a", To("a.zip ", 14) + "[  0] x\r\n\x1a"},
      {"what follows the mark", "a.zip x\x1a" "b.zip\r\n", To("a.zip ", 14) + "[  0] x\r\n\x1a" "b.zip\r\n"},
  });
}

// The sort compares bytes without folding case: B is 0x42 and a is 0x61, so B.ZIP comes before
// a.zip in ascending order. The dash line keeps the two blocks apart.
TEST(CounterInitList, SortsEachBlockByLine) {
  const std::string list = "c.zip x\r\na.zip y\r\nB.ZIP z\r\n--- next\r\nz.zip\r\ny.zip\r\n";
  const std::string a = To("a.zip ", 14) + "[  0] y\r\n";
  const std::string b = To("B.ZIP ", 14) + "[  0] z\r\n";
  const std::string c = To("c.zip ", 14) + "[  0] x\r\n";
  const std::string y = To("y.zip ", 14) + "[  0]\r\n";
  const std::string z = To("z.zip ", 14) + "[  0]\r\n";
  CheckCases({
      {"ascending", list, b + a + c + "--- next\r\n" + y + z, [](Settings& s) {
         s.SortBy = kSortByName;
         s.SortOrder = kSortOrderAscending;
       }},
      {"descending", list, c + a + b + "--- next\r\n" + z + y, [](Settings& s) {
         s.SortBy = kSortByName;
         s.SortOrder = kSortOrderDescending;
       }},
      {"unsorted", list, c + a + b + "--- next\r\n" + z + y},
  });
}

// The stamps 1999-08-15 (date 9999, four digits) and 04:00 (time 8192, four
// digits) must sort before later ones with five digits.
TEST(CounterInitList, SortsEachBlockByFileDate) {
  TempDriveC dir;
  const char* names[] = {"new.zip", "old.zip", "later.zip", "aug15.zip"};
  for (const char* name : names) WriteHostFile(dir / "area/" + name, "x");
  SetLocalStamp(dir / "area/new.zip", 2001, 3, 5, 13, 0);
  SetLocalStamp(dir / "area/old.zip", 2001, 3, 5, 4, 0);
  SetLocalStamp(dir / "area/later.zip", 2000, 1, 1, 12, 0);
  // A DOS date packs years since 1980, month and day: 19 * 512 + 8 * 32 + 15 = 9999, while
  // 2000-01-01 gives 20 * 512 + 32 + 1 = 10273. Compared as unpadded text, 9999 would come out as
  // the later one.
  SetLocalStamp(dir / "area/aug15.zip", 1999, 8, 15, 12, 0);
  WriteHostFile(dir / "cdrom/FAR.ZIP", "x");  // a path entry's file lives where its path says
  SetLocalStamp(dir / "cdrom/FAR.ZIP", 2000, 6, 1, 12, 0);
  for (SortOrderValue order : {kSortOrderAscending, kSortOrderDescending}) {
    // Written afresh for each order, as the previous round has replaced the list with a sorted one
    // that already has fields.
    WriteHostFile(dir / "area/files.bbs",
                  "NEW.ZIP\r\nmissing.zip\r\nOLD.ZIP\r\nC:\\CDROM\\FAR.ZIP\r\nlater.zip\r\naug15.zip\r\n");
    Settings settings = BaseSettings([](Settings& s) { s.SortBy = kSortByDate; });
    settings.SortOrder = order;
    ASSERT_EQ(CounterInitList(kList, kDownloadDir, false, settings, nullptr), kInitDone);
    std::string sorted = *ReadHostFile(dir / "area/files.bbs");
    std::string expected;
    // Names in ascending order, the entry without a file first. For descending order each line is
    // put in front of those collected, which reverses the whole.
    for (const char* name : {"missing.zip", "aug15.zip", "later.zip", "C:\\CDROM\\FAR.ZIP", "OLD.ZIP", "NEW.ZIP"}) {
      std::string line = To(std::string(name) + " ", 14) + "[  0]\r\n";
      expected = order == kSortOrderAscending ? expected + line : line + expected;
    }
    EXPECT_EQ(sorted, expected) << "order " << order;
  }
}

TEST(CounterInitList, SetsTheStatisticsFromNonZeroCounters) {
  TempDriveC dir;
  WriteHostFile(dir / "area/Wild.ARJ", "x");
  WriteHostFile(dir / "area/files.bbs", "a.zip [0] x\r\nB.ZIP [12] y\r\n*.arj [3] z\r\nq*.lha [4] w\r\nn.zip x\r\n"
                                        "D:\\ARCHIVE\\OLD.EXE [6] kept elsewhere\r\n");
  StatTable stats;
  // Totals set beforehand show both outcomes: a counter of 0 leaves the 9 alone, while 12 replaces
  // the 40 and is not added to it.
  stats.SetTotal("c:\\area\\a.zip", 9);
  stats.SetTotal("c:\\area\\b.zip", 40);
  Settings settings = BaseSettings(nullptr);
  ASSERT_EQ(CounterInitList(kList, kDownloadDir, false, settings, &stats), kInitDone);
  EXPECT_EQ(TotalOf(stats, "c:\\area\\a.zip"), 9);
  EXPECT_EQ(TotalOf(stats, "c:\\area\\b.zip"), 12);
  // The pattern *.arj is resolved in the download directory and the total goes to the file found
  // there. No file matches q*.lha, so its total stays under the pattern itself.
  EXPECT_EQ(TotalOf(stats, "c:\\area\\wild.arj"), 3);
  EXPECT_EQ(TotalOf(stats, "c:\\area\\q*.lha"), 4);
  EXPECT_EQ(TotalOf(stats, "c:\\area\\n.zip"), std::nullopt);
  EXPECT_EQ(TotalOf(stats, "d:\\archive\\old.exe"), 6);  // where its path says, as the counting run counts it
  EXPECT_EQ(TotalOf(stats, "c:\\area\\old.exe"), std::nullopt);
}

TEST(CounterInitList, FailuresLeaveTheListAndTheStatisticsAlone) {
  TempDriveC dir;
  Settings settings = BaseSettings(nullptr);
  EXPECT_EQ(CounterInitList("c:\\none\\files.bbs", "c:\\none\\", false, settings, nullptr), kInitListNotMoved);
  // Here files.bbs is made a directory: the name exists but cannot be read as a list, which gives
  // another code than a missing list.
  taly::testing::MakeHostDirs(dir / "dir/files.bbs");
  EXPECT_EQ(CounterInitList("c:\\dir\\files.bbs", "c:\\dir\\", false, settings, nullptr), kInitBackupNotOpened);
  // A list that is itself named .bak would be its own backup, so the run has to refuse it.
  WriteHostFile(dir / "self/files.bak", "a.zip\r\n");
  EXPECT_EQ(CounterInitList("c:\\self\\files.bak", "c:\\self\\", false, settings, nullptr), kInitListNotMoved);
  EXPECT_EQ(ReadHostFile(dir / "self/files.bak"), "a.zip\r\n");

  WriteHostFile(dir / "area/files.bbs", "a.zip [5] x\r\n");
  StatTable stats;
  // With the rename failing, the new list does not get its place. No total may appear for the
  // counter of 5 either, or the statistics would run ahead of the list.
  platform::FailNth(platform::FaultPoint::Rename, 1);
  EXPECT_EQ(CounterInitList(kList, kDownloadDir, false, settings, &stats), kInitListNotCreated);
  platform::ClearFaults();
  EXPECT_EQ(ReadHostFile(dir / "area/files.bbs"), "a.zip [5] x\r\n");
  EXPECT_EQ(TotalOf(stats, "c:\\area\\a.zip"), std::nullopt);
}

// A list big enough for several writes of the replacement file: 6000 entries
// without counter fields, in blocks of 500 under a comment line.
std::string BigListWithoutFields() {
  std::string list;
  // Numbers divisible by 500 open a block, which makes 12 comment lines. A four-digit entry grows
  // from 15 to 26 bytes with its field, so the new list takes about 156 KB.
  for (int i = 0; i < 6000; ++i) list += (i % 500 == 0 ? "-- group\r\n" : "") + std::to_string(i) + ".zip text\r\n";
  return list;
}

TEST(CounterInitList, EveryFailingStepLeavesTheListWhole) {
  const std::string before = BigListWithoutFields();
  const std::string after = RunInit(before, nullptr, false);
  using platform::FaultPoint;
  for (FaultPoint point : {FaultPoint::Create, FaultPoint::Write, FaultPoint::Flush, FaultPoint::Rename}) {
    // Failing the first to fourth call of each kind stops the run at different stages. A step may
    // be used fewer than n times; the run then ends with kInitDone and the list has to be the
    // complete new one, otherwise the complete old one.
    for (int n = 1; n <= 4; ++n) {
      TempDriveC dir;
      WriteHostFile(dir / "area/files.bbs", before);
      Settings settings = BaseSettings(nullptr);
      // Armed only after the list is written and cleared before it is read back, so the fault
      // meets the run alone.
      platform::FailNth(point, n);
      InitListResult rc = CounterInitList(kList, kDownloadDir, false, settings, nullptr);
      platform::ClearFaults();
      ASSERT_TRUE(rc == kInitDone || rc == kInitListNotCreated) << static_cast<int>(point) << " " << n;
      EXPECT_EQ(ReadHostFile(dir / "area/files.bbs"), rc == kInitDone ? after : before);
    }
  }
}

// A sample BBS: an ASCII area file with four areas, three of them chosen by the
// patterns, one of those without a list.
TEST(CounterInitAreas, RewritesTheChosenAreasOfASampleBbs) {
  TempDriveC dir;
  // Files1 names no list, so files.bbs in its directory is used; Games keeps its list apart from
  // its downloads.
  WriteHostFile(dir / "taly/areas.txt",
                "Files1 c:\\files1\r\nGames C:\\GAMES\\ C:\\BBS\\GAMES.BBS\r\nOther c:\\other\\\r\n"
                "Missing c:\\missing\\\r\n");
  const std::string files1 = "Uploads of the week\r\nTOOL.ZIP A tool\r\n  more about it\r\nEDIT.ZIP <4> An editor\r\n";
  const std::string games = "CHESS.ZIP    [12]   Chess\r\n-----\r\nGO.ZIP\r\n";
  const std::string other = "OTHER.ZIP Not chosen\r\n";
  WriteHostFile(dir / "files1/FILES.BBS", files1);
  WriteHostFile(dir / "bbs/games.bbs", games);
  WriteHostFile(dir / "other/files.bbs", other);
  Settings settings = BaseSettings(nullptr);
  settings.AsciiAreaFile = "c:\\taly\\areas.txt";
  testing::RecordingRunLog log;
  StatTable stats;
  long areaCount = -1;
  ::testing::internal::CaptureStderr();
  // The first argument is passed over as the switch. Files* and Fil?s1 both match Files1, which is
  // still rewritten only once, and other in lower case does not match Other.
  AreaLoadResult rc =
      CounterInitAreas(areaCount, {"/i", "Files*", "Games", "Fil?s1", "Miss*", "other"}, settings, &log, &stats);
  std::string console = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(rc, kAreasLoaded);
  EXPECT_EQ(areaCount, 2);
  // The skipped area's line, then the list both ways and the system's reason.
  const std::string skipped =
      "  Initializing area Files1 (c:\\files1\\files.bbs)\n"
      "  Initializing area Games (c:\\bbs\\games.bbs)\n"
      "  Initializing area Missing (c:\\missing\\files.bbs)\n"
      "  Couldn't open c:\\missing\\files.bbs, file area skipped!\n  (c:\\missing\\files.bbs (";
  // The host path and the system's wording of the reason differ by platform, so only the text
  // before them is compared everywhere.
  EXPECT_EQ(console.substr(0, skipped.size()), skipped);
#ifndef _WIN32
  EXPECT_EQ(console, skipped + dir.path() + "/missing/files.bbs): No such file or directory)\n");
#endif
  // The heading starts with a letter and no lines are skipped, so it is treated as an entry named
  // Uploads and gets a field too.
  EXPECT_EQ(ReadHostFile(dir / "files1/FILES.BBS"),
            To("Uploads ", 14) + "[  0] of the week\r\n" + To("TOOL.ZIP ", 14) + "[  0] A tool\r\n" +
                "  more about it\r\n" + To("EDIT.ZIP ", 14) + "[  4] An editor\r\n");
  EXPECT_EQ(ReadHostFile(dir / "files1/FILES.BAK"), files1);
  // CHESS.ZIP and its four blanks put the old field at offset 13, so it moves one to the right;
  // the three blanks behind it belong to the text and stay.
  EXPECT_EQ(ReadHostFile(dir / "bbs/games.bbs"),
            To("CHESS.ZIP", 14) + "[ 12]   Chess\r\n-----\r\n" + To("GO.ZIP ", 14) + "[  0]\r\n");
  EXPECT_EQ(ReadHostFile(dir / "bbs/games.bak"), games);
  EXPECT_EQ(ReadHostFile(dir / "other/files.bbs"), other);
  EXPECT_FALSE(HostFileExists(dir / "other/files.bak"));
  EXPECT_EQ(TotalOf(stats, "c:\\files1\\edit.zip"), 4);
  EXPECT_EQ(TotalOf(stats, "c:\\games\\chess.zip"), 12);
  const std::vector<testing::RecordedLine> expectedLog = {
      {RunLog::kRoutine, "TALY Initializing file area Files1 (c:\\files1\\files.bbs), Type Auto"},
      {RunLog::kRoutine, "TALY Initializing file area Games (c:\\bbs\\games.bbs), Type Auto"},
      {RunLog::kRoutine, "TALY Initializing file area Missing (c:\\missing\\files.bbs), Type Auto"},
      {RunLog::kError, "TALY Couldn't open c:\\missing\\files.bbs, file area skipped! (rc=2)"},
  };
  ASSERT_EQ(log.lines.size(), expectedLog.size());
  for (std::size_t i = 0; i < expectedLog.size(); ++i) {
    EXPECT_EQ(log.lines[i].level, expectedLog[i].level);
    // Searching backwards from position 0 tests for a prefix, since a message may go on after the
    // part given above.
    EXPECT_EQ(log.lines[i].message.rfind(expectedLog[i].message, 0), 0u) << log.lines[i].message;
  }
}

// Patterns that match no area: the run says so, names the areas there are and
// that names go with their case, and changes no list.
TEST(CounterInitAreas, PatternsThatMatchNoAreaAreToldWithTheAreasThereAre) {
  std::string many;
  // Two more than the 40 areas the console text names before it sums up the rest as "and 2 more".
  for (int i = 1; i <= 42; ++i) many += "A" + std::to_string(i) + " c:\\a" + std::to_string(i) + "\r\n";
  struct Case {
    std::string areaFile;
    std::vector<std::string> args;
    std::string console, logLine;
  };
  const Case cases[] = {
      {"Games c:\\games\r\nUtil c:\\util\r\n", {"/i", "games", "UT*"},
       "  No file area matches games UT*\n  The file areas are: Games, Util\n"
       "  (area names are matched with their case)\n",
       "TALY No file area matches games UT*, nothing initialized"},
      {"Games c:\\games\r\n", {"/i"},
       "  No area names were given after /i\n  The file areas are: Games\n  (area names are matched with their case)\n",
       "TALY No area names were given after /i, nothing initialized"},
      {"", {"/i", "*"},
       "  No file area matches *\n  There are no file areas\n  (area names are matched with their case)\n",
       "TALY No file area matches *, nothing initialized"},
      {many, {"/i", "B*"},
       "  No file area matches B*\n  The file areas are: A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, A11, A12, A13, A14, "
       "A15, A16, A17, A18, A19, A20, A21, A22, A23, A24, A25, A26, A27, A28, A29, A30, A31, A32, A33, A34, A35, "
       "A36, A37, A38, A39, A40 and 2 more\n  (area names are matched with their case)\n",
       "TALY No file area matches B*, nothing initialized"},
  };
  for (const Case& c : cases) {
    TempDriveC dir;
    WriteHostFile(dir / "taly/areas.txt", c.areaFile);
    WriteHostFile(dir / "games/FILES.BBS", "CHESS.ZIP Chess\r\n");
    Settings settings = BaseSettings(nullptr);
    settings.AsciiAreaFile = "c:\\taly\\areas.txt";
    testing::RecordingRunLog log;
    long areaCount = -1;
    ::testing::internal::CaptureStderr();
    AreaLoadResult rc = CounterInitAreas(areaCount, c.args, settings, &log, nullptr);
    std::string console = ::testing::internal::GetCapturedStderr();
    // Choosing nothing is no load failure: the result stays kAreasLoaded, with a count of 0 and
    // one warning in the log.
    EXPECT_EQ(rc, kAreasLoaded);
    EXPECT_EQ(areaCount, 0);
    EXPECT_EQ(console, c.console);
    EXPECT_EQ(log.lines, (std::vector<testing::RecordedLine>{{RunLog::kWarning, c.logLine}}));
    // Games is an area in the first two cases, so this shows that an area named in the message is
    // not rewritten for it.
    EXPECT_EQ(ReadHostFile(dir / "games/FILES.BBS"), "CHESS.ZIP Chess\r\n");
  }
}

TEST(CounterInitAreas, ARelativeListThatCannotBeOpenedNamesItsDirectory) {
  TempDriveC dir;
  // The directory has neither a drive nor a leading backslash, so where it lies depends on the
  // current directory, and the message has to name that one.
  WriteHostFile(dir / "taly/areas.txt", "Uncheck file\\uncheck-nowhere\r\n");
  Settings settings = BaseSettings(nullptr);
  settings.AsciiAreaFile = "c:\\taly\\areas.txt";
  long areaCount = -1;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(CounterInitAreas(areaCount, {"/i", "*"}, settings, nullptr, nullptr), kAreasLoaded);
  std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("  Couldn't open file\\uncheck-nowhere\\files.bbs (relative to " +
                         std::filesystem::current_path().string() + "), file area skipped!\n"),
            std::string::npos)
      << console;
}

TEST(CounterInitAreas, GivesTheLoadFailureAndTouchesNothing) {
  TempDriveC dir;
  Settings settings = BaseSettings(nullptr);
  // Nothing creates this area file, so loading fails before an area is known. The count must still
  // change from -1 to 0.
  settings.AsciiAreaFile = "c:\\taly\\none.txt";
  long areaCount = -1;
  EXPECT_EQ(CounterInitAreas(areaCount, {"/i", "*"}, settings, nullptr, nullptr), kAreasAsciiUnopenable);
  EXPECT_EQ(areaCount, 0);
}

}  // namespace
}  // namespace taly
