// CounterUpdate on real list files: lines in, lines out for every rule of the
// counter field, the result codes, and the list's survival of every failure.
#include "counters/counter_update_test_support.h"

#include <gtest/gtest.h>

#include <optional>

#include "counters/counter_test_support.h"
#include "lists/text_case.h"
#include "platform/fault_injection.h"

namespace taly {
namespace {

using namespace counter_testing;

// Starting value of newCount in a run. CounterUpdate writes newCount only together with
// kCounterUpdated, so a case that creates a field or finds no entry must still read 7777
// afterwards.
constexpr std::uint16_t kUnset = 7777;
const char* const kList = "c:\\files\\files.bbs";

// What one update leaves behind, copied out of the temporary directory so that a case can compare
// it after RunUpdate has returned.
struct UpdateRun {
  int rc = -1;
  std::uint16_t newCount = kUnset;
  std::string list;
  // Without a value when no FILES.BAK exists, which is different from an empty backup: updating an
  // empty list must leave a backup that exists and holds nothing.
  std::optional<std::string> backup;
};

// Runs one update of the list c:\files\files.bbs (host name FILES.BBS) holding before.
UpdateRun RunUpdate(const std::string& before, const std::string& fileName, const std::string& listType,
                    std::uint16_t count, Tweak tweak = nullptr) {
  // Each run gets a directory of its own, so a backup found afterwards can only come from this
  // update and not from an earlier case.
  TempDriveC dir;
  WriteHostFile(dir / "files/FILES.BBS", before);
  Settings settings = BaseSettings(tweak);
  UpdateRun run;
  // newCount goes in by reference still holding kUnset, which is how the cases tell "not written"
  // from "written as 0".
  run.rc = CounterUpdate(kList, fileName, listType, run.newCount, count, settings);
  // A list that has vanished reads as "<missing>", so it fails the comparison with a readable text
  // instead of stopping the run on an empty optional.
  run.list = ReadHostFile(dir / "files/FILES.BBS").value_or("<missing>");
  run.backup = ReadHostFile(dir / "files/FILES.BAK");
  return run;
}

// One row of the tables below. Rows are filled by position, so the order of the fields matters,
// and a row that needs listType or fileName must also spell out newCount, count and tweak in front
// of them. An rc written as 0 is kCounterUpdated, the one result that comes with a newCount.
struct LineCase {
  const char* what;
  std::string before;
  std::string after;
  int rc;
  std::uint16_t newCount = kUnset;
  std::uint16_t count = 1;
  Tweak tweak = nullptr;
  std::string listType = "A";
  std::string fileName = "a.zip";
};

// Uses EXPECT rather than ASSERT, so one broken row does not hide the rows after it; the row's
// what names the one that failed.
void CheckCases(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    UpdateRun run = RunUpdate(c.before, c.fileName, c.listType, c.count, c.tweak);
    EXPECT_EQ(run.list, c.after) << c.what;
    EXPECT_EQ(run.rc, c.rc) << c.what;
    EXPECT_EQ(run.newCount, c.newCount) << c.what;
    // Holds for kFileNotListed too: CounterUpdate puts the new bytes in place whatever the outcome
    // was, so even a list without a matching entry gets a backup equal to its old bytes.
    EXPECT_EQ(run.backup, c.before) << c.what;
  }
}

// A raised field is written anew in the configured style and width, whatever brackets it had: {9}
// raised by 3 becomes [ 12]. A created field starts at column 14, or after one blank when the name
// is longer: "LONGFILENAME.ZIP " is already 17 characters, so nothing is padded.
TEST(CounterUpdate, RaisesOrInsertsTheFieldInStyleWidthAndPadding) {
  // Values are counted modulo 65536: 65535 + 1 gives 0, 70000 is taken as 4464 and becomes 4465,
  // and 2 + 65535 gives 1. The width is a minimum, so 12346 keeps all its digits in a field of
  // three, while ten old digits shrink back to [  8].
  CheckCases({
      {"insert before description", "ABCDE.ZIP Desc\r\n", To("ABCDE.ZIP ", 14) + "[  2] Desc\r\n", kCounterCreated,
       kUnset, 2, nullptr, "A", "abcde.zip"},
      {"raise curly field", "ABCDE.ZIP  {9} Desc\r\n", "ABCDE.ZIP  [ 12] Desc\r\n", kCounterUpdated, 12, 3,
       nullptr, "A", "abcde.zip"},
      {"name only", "ABCDE.ZIP\r\n", To("ABCDE.ZIP ", 14) + "[  1] \r\n", kCounterCreated, kUnset, 1, nullptr, "A",
       "abcde.zip"},
      {"name beyond the column", "LONGFILENAME.ZIP\r\n", "LONGFILENAME.ZIP [  1] \r\n", kCounterCreated, kUnset, 1,
       nullptr, "A", "longfilename.zip"},
      {"zero padding", "a.zip [9] x\r\n", "a.zip [012] x\r\n", 0, 12, 3, [](Settings& s) { s.ZeroPadd = true; }},
      {"style 2", "a.zip [9] x\r\n", "a.zip { 12} x\r\n", 0, 12, 3, [](Settings& s) { s.CounterStyle = 2; }},
      {"style 3", "a.zip [9] x\r\n", "a.zip ( 12) x\r\n", 0, 12, 3, [](Settings& s) { s.CounterStyle = 3; }},
      {"style 4", "a.zip [9] x\r\n", "a.zip < 12> x\r\n", 0, 12, 3, [](Settings& s) { s.CounterStyle = 4; }},
      {"angle field in square style", "a.zip <9> x\r\n", "a.zip [ 12] x\r\n", 0, 12, 3},
      {"length 1 grows", "a.zip [9] x\r\n", "a.zip [12] x\r\n", 0, 12, 3, [](Settings& s) { s.CounterLength = 1; }},
      {"length 6", "a.zip [9] x\r\n", "a.zip [    12] x\r\n", 0, 12, 3, [](Settings& s) { s.CounterLength = 6; }},
      {"inserted zero padded", "a.zip x\r\n", To("a.zip ", 14) + "[005] x\r\n", kCounterCreated, kUnset, 5,
       [](Settings& s) { s.ZeroPadd = true; }},
      {"more digits than the width", "a.zip [12345] x\r\n", "a.zip [12346] x\r\n", 0, 12346},
      {"padded back to the width", "a.zip [0000000007] x\r\n", "a.zip [  8] x\r\n", 0, 8},
      {"65535 wraps to 0", "a.zip [65535] x\r\n", "a.zip [  0] x\r\n", 0, 0},
      {"old value above 65535", "a.zip [70000] x\r\n", "a.zip [4465] x\r\n", 0, 4465},
      {"count wraps", "a.zip [2] x\r\n", "a.zip [  1] x\r\n", 0, 1, 65535},
      {"value stops at a blank", "a.zip [1 2] x\r\n", "a.zip [  2] x\r\n", 0, 2},
      {"blank field", "a.zip [   ] x\r\n", "a.zip [  1] x\r\n", 0, 1},
      {"empty field", "a.zip [] x\r\n", "a.zip [  1] x\r\n", 0, 1},
      {"field keeps its place right of the column", To("a.zip", 25) + "[3] x\r\n", To("a.zip", 25) + "[  4] x\r\n",
       0, 4},
  });
}

// Brackets that do not close as they opened, hold a letter or never close are description text. So
// is a proper field behind another word, because the search looks only at the place right after
// the name. The new field goes in front of that text, which stays as it was.
TEST(CounterUpdate, InsertsAFieldWhereTheBracketsAreNoField) {
  CheckCases({
      {"square closed by parenthesis", "a.zip [5) x\r\n", To("a.zip ", 14) + "[  1] [5) x\r\n", kCounterCreated},
      {"letter inside", "a.zip [5a] x\r\n", To("a.zip ", 14) + "[  1] [5a] x\r\n", kCounterCreated},
      {"never closed", "a.zip [5\r\n", To("a.zip ", 14) + "[  1] [5\r\n", kCounterCreated},
      {"field after the description", "a.zip desc [5]\r\n", To("a.zip ", 14) + "[  1] desc [5]\r\n",
       kCounterCreated},
      {"column 0", "a.zip desc\r\n", "a.zip [  1] desc\r\n", kCounterCreated, kUnset, 1,
       [](Settings& s) { s.TabulateVal1 = 0; }},
  });
}

// A word such as /b after the name is stepped over before the field is looked for. In a datelist
// up to two further words are stepped over as well and a new field goes to column 32; in an auto
// list those words are description, so the field is put at column 14 in front of them.
TEST(CounterUpdate, SkipsTheFlagWordAndTheDatelistWords) {
  CheckCases({
      {"flag word", "a.zip /b [4] x\r\n", "a.zip /b [  5] x\r\n", 0, 5},
      {"flag word, no field", "a.zip /b x\r\n", To("a.zip /b ", 14) + "[  1] x\r\n", kCounterCreated},
      {"flag word ends the line", "a.zip /b\r\n", To("a.zip /b ", 14) + "[  1] \r\n", kCounterCreated},
      {"datelist field", "a.zip 01-02-99 1234 [3] x\r\n", "a.zip 01-02-99 1234 [  4] x\r\n", 0, 4, 1, nullptr,
       "D"},
      {"datelist insert", "a.zip 01-02-99 1234 desc\r\n", To("a.zip 01-02-99 1234 ", 32) + "[  1] desc\r\n",
       kCounterCreated, kUnset, 1, nullptr, "D"},
      {"datelist one word", "a.zip 01-02-99\r\n", To("a.zip 01-02-99 ", 32) + "[  1] \r\n", kCounterCreated,
       kUnset, 1, nullptr, "D"},
      // A field given to a line with one word after the name stands where the
      // second word would; the next update must find it there, not add one more.
      {"datelist field in place of a word", To("a.zip 01-02-99 ", 32) + "[  1] \r\n",
       To("a.zip 01-02-99 ", 32) + "[  2] \r\n", 0, 2, 1, nullptr, "D"},
      {"datelist field in place of both words", "a.zip [3] 01-02-99 1234 x\r\n", "a.zip [  4] 01-02-99 1234 x\r\n",
       0, 4, 1, nullptr, "D"},
      {"datelist flag and column", "a.zip /x 1-1-99 2 desc\r\n", To("a.zip /x 1-1-99 2 ", 40) + "[  1] desc\r\n",
       kCounterCreated, kUnset, 1, [](Settings& s) { s.TabulateVal2 = 40; }, "Datelist"},
      {"auto list ignores the date words", "a.zip 01-02-99 1234 [3] x\r\n",
       To("a.zip ", 14) + "[  1] 01-02-99 1234 [3] x\r\n", kCounterCreated},
      {"uppercase up to the field", "a.zip /b  [3] desc\r\n", "A.ZIP /B  [  4] desc\r\n", 0, 4, 1,
       [](Settings& s) { s.FilenamesUppercase = true; }},
      {"uppercase not on insert", "a.zip desc\r\n", To("a.zip ", 14) + "[  1] desc\r\n", kCounterCreated, kUnset, 1,
       [](Settings& s) { s.FilenamesUppercase = true; }},
  });
}

// The name in the list is the pattern and fileName the plain text it is matched with, not the
// other way round. The whole name has to fit, so a.zi does not raise a.zip.
TEST(CounterUpdate, MatchesListNamesAsPatternsIgnoringCase) {
  CheckCases({
      {"upper case name", "FILE.ZIP [3] x\r\n", "FILE.ZIP [  4] x\r\n", 0, 4, 1, nullptr, "A", "file.zip"},
      {"extension pattern", "*.ZIP [3] x\r\n", "*.ZIP [  4] x\r\n", 0, 4, 1, nullptr, "A", "foo.zip"},
      {"question mark", "F?LE.* [3] x\r\n", "F?LE.* [  4] x\r\n", 0, 4, 1, nullptr, "A", "fxle.arj"},
      {"other pattern", "*.ARJ [3] x\r\n", "*.ARJ [3] x\r\n", kFileNotListed, kUnset, 1, nullptr, "A", "foo.zip"},
      {"no prefix match", "a.zip [3] x\r\n", "a.zip [3] x\r\n", kFileNotListed, kUnset, 1, nullptr, "A", "a.zi"},
      {"name ended by a backslash", "A.ZIP\\\r\n", To("A.ZIP\\ ", 14) + "[  1] \r\n", kCounterCreated},
  });
}

// A tab ends the name and separates the words in front of the field, as in the
// BBS's lister.
TEST(CounterUpdate, TabsSeparateTheNameAndTheWordsBeforeTheField) {
  // A tab counts as one character towards the column: "LHA213.EXE" and its tab make 11, and three
  // blanks bring the field to 14. Tabs already in the line are kept and not turned into blanks.
  CheckCases({
      {"tab after the name", "LHA213.EXE\tLHA 2.13 archiver\r\n", "LHA213.EXE\t   [  1] LHA 2.13 archiver\r\n",
       kCounterCreated, kUnset, 1, nullptr, "A", "lha213.exe"},
      {"tab in front of the field", "a.zip\t[3] x\r\n", "a.zip\t[  4] x\r\n", 0, 4},
      {"tabs around the datelist words", "a.zip\t01-02-99\t1234\t[3]\tx\r\n", "a.zip\t01-02-99\t1234\t[  4]\tx\r\n", 0,
       4, 1, nullptr, "D"},
      {"tab-led line is a comment", "\ta.zip [3] x\r\n", "\ta.zip [3] x\r\n", kFileNotListed},
  });
}

// A list may name a file that lives elsewhere by its path; such an entry is the
// file of that base name.
TEST(CounterUpdate, PathEntriesMatchByTheirBaseName) {
  // The drive and directories are cut off for matching only and stay in the line. A directory
  // called OLDPKZ.EXE does not make its README match. The path of 21 characters reaches past
  // column 14, so the field follows the two blanks that were there.
  CheckCases({
      {"path entry", "D:\\ARCHIVE\\OLDPKZ.EXE  Old PKZIP\r\n", "D:\\ARCHIVE\\OLDPKZ.EXE  [  1] Old PKZIP\r\n",
       kCounterCreated, kUnset, 1, nullptr, "A", "oldpkz.exe"},
      {"path entry with a field", "D:\\ARCHIVE\\OLDPKZ.EXE [ 9] Old PKZIP\r\n",
       "D:\\ARCHIVE\\OLDPKZ.EXE [ 10] Old PKZIP\r\n", 0, 10, 1, nullptr, "A", "oldpkz.exe"},
      {"forward slashes and a pattern", "/cdrom/util/*.EXE [2] x\r\n", "/cdrom/util/*.EXE [  3] x\r\n", 0, 3, 1,
       nullptr, "A", "oldpkz.exe"},
      {"drive only", "D:OLDPKZ.EXE [2] x\r\n", "D:OLDPKZ.EXE [  3] x\r\n", 0, 3, 1, nullptr, "A", "oldpkz.exe"},
      {"other base name", "D:\\OLDPKZ.EXE\\README [2] x\r\n", "D:\\OLDPKZ.EXE\\README [2] x\r\n", kFileNotListed,
       kUnset, 1, nullptr, "A", "oldpkz.exe"},
  });
}

// Comments and description continuations, as the BBS's lister tells them, are
// never entries: they come through as they are, whatever the settings.
TEST(CounterUpdate, CommentAndContinuationLinesAreNeverEntries) {
  // These lines begin with a box-drawing byte, a hyphen, a plus sign, blanks or byte 0x7f, and
  // each has to come through unchanged in both cases below.
  const std::string others =
      "\xc9\xcd\xcd\xbb box art \xff \r\n"
      "-- a.zip [3] separator \\ \r\n"
      "+a.zip [3] continued\r\n"
      "   | a.zip [3] continued\r\n"
      "  + a.zip [3] continued  \r\n"
      "  /\\oo/\\\r\n"
      "\x7f a.zip [3]\r\n";
  // The 0xff byte in the first of these lines makes this setting a test of its own: were the line
  // taken for an entry, the byte would become a blank even though the name does not match.
  auto killAndMatchAll = [](Settings& s) { s.KillHardSpace = true; };
  CheckCases({
      {"never matched", others + "A.ZIP [3] x\r\n", others + "A.ZIP [  4] x\r\n", 0, 4, 1, killAndMatchAll},
      {"a pattern for every file", "* [3] all\r\n" + others, "* [  4] all\r\n" + others, 0, 4, 1, nullptr, "A",
       "-"},
  });
}

// Everything but the fields it raises or creates stays as it was: line ends of
// every kind, the ends of descriptions (backslashes included), blanks, the
// end-of-file mark and what follows it.
TEST(CounterUpdate, ChangesNothingButTheFieldsItRaisesOrCreates) {
  // The literals are split after \x1a because a hex escape takes in every hex digit that follows
  // and would swallow the "a" of a.zip. The entry behind that mark keeps its 9, and newCount is 4,
  // from the entry in front of it.
  CheckCases({
      {"untouched lines byte for byte", "b.zip  <3> x  \\ \r\n\r\nc.zip\xff[3]\xff \r\n",
       "b.zip  <3> x  \\ \r\n\r\nc.zip\xff[3]\xff \r\n", kFileNotListed},
      {"description ending in a backslash", "A.ZIP [3] unpack to C:\\UTIL\\\r\n",
       "A.ZIP [  4] unpack to C:\\UTIL\\\r\n", 0, 4},
      {"created field keeps the description's end", "A.ZIP unpack to C:\\UTIL\\ \r\n",
       To("A.ZIP ", 14) + "[  1] unpack to C:\\UTIL\\ \r\n", kCounterCreated},
      {"created field at the end drops the end blanks", "A.ZIP   \r\n", To("A.ZIP ", 14) + "[  1] \r\n",
       kCounterCreated},
      {"trailing blanks of a raised line stay", "A.ZIP [3] x  \r\n", "A.ZIP [  4] x  \r\n", 0, 4},
      {"bare line feeds", "a.zip [3] x\nb.zip y \n", "a.zip [  4] x\nb.zip y \n", 0, 4},
      {"mixed line ends", "b.zip\r\na.zip [3] x\nc.zip\r\r\n", "b.zip\r\na.zip [  4] x\nc.zip\r\r\n", 0, 4},
      {"last line without line end", "b.zip x\r\na.zip [3] x", "b.zip x\r\na.zip [  4] x", 0, 4},
      {"carriage return inside a line", "a.zip [3]\r x\r\n", "a.zip [  4]\r x\r\n", 0, 4},
      {"carriage return in front of the field", "a.zip\r [3] x\r\n", "a.zip\r [  4] x\r\n", 0, 4},
      {"end of file mark and what follows", "a.zip [3] x\r\n\x1a" "a.zip [9]\r\n",
       "a.zip [  4] x\r\n\x1a" "a.zip [9]\r\n", 0, 4},
      {"end of file mark right behind a line", "a.zip [3] x\x1a", "a.zip [  4] x\x1a", 0, 4},
      {"empty list", "", "", kFileNotListed},
  });
}

TEST(CounterUpdate, ProcessesEveryEntryButShortAndSkippedOnes) {
  // KillHardSpace changes entries that do not match as well: b.zip keeps its 3 but its 0xff bytes
  // become blanks. A single character counts as an entry only when a line end follows it.
  CheckCases({
      {"hard spaces kept without KillHardSpace", "a.zip\xff[3]\xff \r\n", "a.zip\xff[3]\xff \r\n", kFileNotListed},
      {"hard spaces killed on every entry", "b.zip\xff[3]\xff \r\na.zip\xff[3]\xff" "desc\xff\r\n",
       "b.zip [3]  \r\na.zip [  4] desc \r\n", 0, 4, 1, [](Settings& s) { s.KillHardSpace = true; }},
      {"skipped lines as read", "a.zip [3] x \xff\r\na.zip [5] y \r\na.zip [7] z \r\n",
       "a.zip [3] x \xff\r\na.zip [5] y \r\na.zip [  8] z \r\n", 0, 8, 1, [](Settings& s) {
         s.SkipLines = 2;
         s.KillHardSpace = true;
       }},
      {"only skipped lines match", "a.zip [3] x\r\nb.zip\r\n", "a.zip [3] x\r\nb.zip\r\n", kFileNotListed, kUnset,
       1, [](Settings& s) { s.SkipLines = 1; }},
      {"one character with its line end is processed", "a\r\n", To("a ", 14) + "[  1] \r\n", kCounterCreated,
       kUnset, 1, nullptr, "A", "a"},
      {"last line of one character is copied", "b.zip\r\na", "b.zip\r\na", kFileNotListed, kUnset, 1, nullptr, "A",
       "a"},
  });
}

// Every matching line is updated; a raised field is reported before a created one.
TEST(CounterUpdate, ReportsSeveralMatchingLinesSoundly) {
  // One raised field is enough for kCounterUpdated, whether the created one comes before or after
  // it, and newCount is then the raised value, 11. With created fields alone newCount stays unset.
  CheckCases({
      {"two fields", "a.zip [3] x\r\na.zip [10] y\r\n", "a.zip [  4] x\r\na.zip [ 11] y\r\n", 0, 11},
      {"created then raised", "a.zip x\r\na.zip [10] y\r\n", To("a.zip ", 14) + "[  1] x\r\na.zip [ 11] y\r\n", 0,
       11},
      {"raised then created", "a.zip [10] y\r\na.zip x\r\n", "a.zip [ 11] y\r\n" + To("a.zip ", 14) + "[  1] x\r\n",
       0, 11},
      {"three created", "a.zip x\r\na.zip\r\n*.zip z\r\n",
       To("a.zip ", 14) + "[  1] x\r\n" + To("a.zip ", 14) + "[  1] \r\n" + To("*.zip ", 14) + "[  1] z\r\n",
       kCounterCreated},
  });
}

TEST(CounterUpdate, LongLinesAndNamesComeThroughWhole) {
  std::string description(6000, 'd');
  std::string longName(300, 'n');
  // The first line is for the first update and the second for the next one; the third carries a
  // field but matches neither, so it must never change.
  std::string before = "a.zip [3] " + description + "\r\n" + longName + ".zip " + description + "\r\n" +
                       std::string(5000, 'o') + " [1]\r\n";
  // The second name is 305 characters with its blank, far past column 14, so To adds nothing and
  // the field follows directly.
  std::string after = "a.zip [  4] " + description + "\r\n" + To(longName + ".zip ", 14) + "[  1] " +
                      description + "\r\n" + std::string(5000, 'o') + " [1]\r\n";
  UpdateRun raised = RunUpdate(before, "a.zip", "A", 1);
  EXPECT_EQ(raised.rc, kCounterUpdated);
  // The part from the second line on is taken from before, so anything lost or altered behind the
  // raised line shows up.
  EXPECT_EQ(raised.list, "a.zip [  4] " + description + "\r\n" + before.substr(before.find("\r\n") + 2));
  // Starts from the output of the first update, so after holds both changes.
  UpdateRun created = RunUpdate(raised.list, longName + ".zip", "A", 1);
  EXPECT_EQ(created.rc, kCounterCreated);
  EXPECT_EQ(created.list, after);
}

// The list keeps its host name, and its backup takes the list's spelling.
TEST(CounterUpdate, KeepsTheHostNameAndTheListAsItWasAsBackup) {
  struct Case {
    std::string hostName;
    std::string backupName;
  } cases[] = {{"FILES.BBS", "FILES.BAK"}, {"files.bbs", "files.bak"}, {"Cont.Bbs", "Cont.Bak"}};
  for (const Case& c : cases) {
    TempDriveC dir;
    WriteHostFile(dir / ("files/" + c.hostName), "a.zip [1] x\r\n");
    Settings settings = BaseSettings(nullptr);
    std::uint16_t newCount = 0;
    // The list is asked for in lower case whatever its host spelling, so the file must be found
    // without regard to case and still keep its own name.
    std::string list = "c:\\files\\" + ToLowerAscii(c.hostName);
    ASSERT_EQ(CounterUpdate(list, "a.zip", "A", newCount, 1, settings), kCounterUpdated);
    // The second update raises 2 to 3 and replaces the backup of the first, which is why the
    // backup must then hold 2 and not the original 1.
    ASSERT_EQ(CounterUpdate(list, "a.zip", "A", newCount, 1, settings), kCounterUpdated);
    EXPECT_EQ(newCount, 3);
    // Exactly these two names: no replacement file is left over, and the second update has not
    // added another backup.
    EXPECT_EQ(HostDirectoryNames(dir / "files"), (std::vector<std::string>{c.backupName, c.hostName}));
    EXPECT_EQ(ReadHostFile(dir / ("files/" + c.hostName)), "a.zip [  3] x\r\n");
    EXPECT_EQ(ReadHostFile(dir / ("files/" + c.backupName)), "a.zip [  2] x\r\n");
  }
}

// A backup left in another spelling (by an older version) is replaced, not joined
// by a second one.
TEST(CounterUpdate, ReplacesABackupOfAnotherSpelling) {
  TempDriveC dir;
  WriteHostFile(dir / "files/FILES.BBS", "a.zip [1] x\r\n");
  WriteHostFile(dir / "files/files.bak", "an older backup\r\n");
  Settings settings = BaseSettings(nullptr);
  std::uint16_t newCount = 0;
  ASSERT_EQ(CounterUpdate(kList, "a.zip", "A", newCount, 1, settings), kCounterUpdated);
  // On a host that tells case apart, FILES.BAK and files.bak could stand side by side, so the
  // names are counted before the backup is looked at.
  ASSERT_EQ(HostDirectoryNames(dir / "files").size(), 2u);
  std::vector<std::string> backup = HostNamesOtherThan(dir / "files", {"FILES.BBS"});
  ASSERT_EQ(backup.size(), 1u);
  // Either spelling of the backup is accepted; what counts is that there is one and that it holds
  // the list as it was before this update.
  EXPECT_EQ(ToLowerAscii(backup[0]), "files.bak");
  EXPECT_EQ(ReadHostFile(dir / ("files/" + backup[0])), "a.zip [1] x\r\n");
}

TEST(CounterUpdate, ListsThatCannotBeUpdatedAreLeftAsTheyWere) {
  TempDriveC dir;
  Settings settings = BaseSettings(nullptr);
  std::uint16_t newCount = kUnset;
  EXPECT_EQ(CounterUpdate("c:\\none\\files.bbs", "a.zip", "A", newCount, 1, settings), kListNotMoved);
  EXPECT_FALSE(taly::testing::HostFileExists(dir / "none/files.bak"));
  // A directory stands where the list should be: the name exists but cannot be read as a file,
  // which gives a different result from a missing list.
  taly::testing::MakeHostDirs(dir / "dir/files.bbs");
  EXPECT_EQ(CounterUpdate("c:\\dir\\files.bbs", "a.zip", "A", newCount, 1, settings), kBackupNotOpened);
  // The backup of files.bak would be files.bak itself, so the old bytes could not be kept beside
  // the new ones; the update is refused and the list stays.
  WriteHostFile(dir / "self/files.bak", "a.zip [1]\r\n");
  EXPECT_EQ(CounterUpdate("c:\\self\\files.bak", "a.zip", "A", newCount, 1, settings), kListNotMoved);
  EXPECT_EQ(ReadHostFile(dir / "self/files.bak"), "a.zip [1]\r\n");
  // The same newCount went through all three calls, so this one check covers each of them.
  EXPECT_EQ(newCount, kUnset);
}

TEST(CounterUpdate, EveryFailingStepLeavesTheListWhole) {
  const std::string before = BigList();
  // placeholder
  const std::string after = before.substr(0, before.size() - 20) + "a.zip [ 42] the one\r\n";
  using platform::FaultPoint;
  for (FaultPoint point : {FaultPoint::Create, FaultPoint::Write, FaultPoint::Flush, FaultPoint::Rename}) {
    int failures = 0;
    for (int n = 1; n <= 5; ++n) {
      TempDriveC dir;
      WriteHostFile(dir / "files/FILES.BBS", before);
      WriteHostFile(dir / "files/FILES.BAK", "older backup\r\n");
      Settings settings = BaseSettings(nullptr);
      std::uint16_t newCount = kUnset;
      platform::FailNth(point, n);
      CounterUpdateResult rc = CounterUpdate(kList, "a.zip", "A", newCount, 1, settings);
      platform::ClearFaults();
      std::string now = ReadHostFile(dir / "files/FILES.BBS").value_or("<missing>");
      std::string what = "point " + std::to_string(static_cast<int>(point)) + " n " + std::to_string(n);
      ASSERT_TRUE(rc == kCounterUpdated || rc == kListNotCreated) << what;
      failures += rc == kListNotCreated;
      EXPECT_EQ(now, rc == kCounterUpdated ? after : before) << what;
      if (rc == kCounterUpdated) {
        EXPECT_EQ(ReadHostFile(dir / "files/FILES.BAK"), before) << what;
      } else {
        EXPECT_EQ(newCount, kUnset) << what;
      }
      EXPECT_EQ(HostNamesOtherThan(dir / "files", {"FILES.BBS", "FILES.BAK"}), std::vector<std::string>()) << what;
    }
    EXPECT_GT(failures, 0) << "no failure injected at point " << static_cast<int>(point);
  }
}

}  // namespace
}  // namespace taly
