// The control file reader: result codes, the settings each keyword fills, the
// %NAME% expansion of paths, line numbering of long lines, the exclusion file.
#include "config/control_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/test_files.h"

namespace taly {
namespace {

using taly::testing::ScopedEnv;
using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

// Feeds control-file text to ReadControlFile and bare strings to ExpandEnvironment, then compares
// result codes, settings, diagnostics and expanded text with tables of expected values. The
// fixture writes the text to a file on a temporary drive c:, reads it and keeps the outcome in
// members that successive reads within one test share. Join and Text flatten lists and optional
// fields to strings, so that one table can cover settings of different types. kBase is a complete
// configuration of three lines: a line added after it is number 4 and is judged on its own.
const std::string kBase = "CounterStyle 1\nCounterLength 5\nFArea c:\\max\\farea.dat\n";

// Entries are parted by "|", so an empty entry between two others shows as "||". An empty list and
// a list with one empty entry both give "", and a bar inside an entry looks like a separator.
std::string Join(const StringList& list) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "|" : "") + std::string(list.Text(i));
  return out;
}

// The marker keeps a field that was never set apart from one set to an empty string.
std::string Text(const std::optional<std::string>& text) { return text ? *text : "<none>"; }

// gtest builds a new fixture for each TEST_F, but several calls of Read in one test fill the same
// settings_. The reader resets the fields except LogList, so log paths pile up from one Read to
// the next.
class ControlFileTest : public ::testing::Test {
 protected:
  // Writes text as the control file c:\taly.ctl and reads it.
  ControlFileResult Read(const std::string& text) {
    // The file is created in upper case and opened in lower case, so each Read also relies on
    // names on the drive being found whatever their case.
    WriteHostFile(dir_ / "TALY.CTL", text);
    return ReadControlFile("c:\\taly.ctl", settings_, diagnostics_);
  }

  TempDriveC dir_;
  Settings settings_;
  ControlFileDiagnostics diagnostics_;
};

// A bad value ends the reading at its line, while missing or conflicting settings are judged after
// the last line. The rows that combine several faults therefore fix the order of the checks as
// well as the codes.
TEST_F(ControlFileTest, ResultCodes) {
  const std::string styleAndLength = "CounterStyle 1\nCounterLength 5\n";
  struct Case {
    std::string text;
    ControlFileResult code;
  };
  // A value is cut to 16 bits before its range check: CounterStyle 65537 becomes 1 and passes,
  // PageLength 65536 becomes 0 and fails. The last three rows remove one fault at a time, which
  // puts the missing SortOrder before the missing BBSLine, that before the missing TextLine, and
  // the missing area configuration after them all. The literal is split after \x1a because a hex
  // escape takes in following hex digits, such as the B of Bogus.
  const std::vector<Case> cases = {
      {kBase, kControlOk},
      {"CounterStyle 1\r\nCounterLength 5\r\nFArea c:\\farea.dat\r\n\x1a", kControlOk},
      {kBase + "\x1a"
               "Bogus line after the end mark\n",
       kControlOk},
      {kBase + "UseAreaDatFirst whatever\nDebug no\n", kControlOk},
      {styleAndLength + "AsciiAreaFile c:\\areas.txt\n", kControlOk},
      {styleAndLength, kControlNoAreaConfig},
      {"", kControlNeedCounterStyle},
      {"FArea c:\\farea.dat\nCounterStyle 4\n", kControlNeedCounterLength},
      {kBase + "Debug\n", kControlIllegalLine},
      {kBase + "CounterStyle\t1\n", kControlIllegalLine},
      {kBase + "  ; indented comment\n", kControlUnknownKeyword},
      {kBase + "Bogus value\n", kControlUnknownKeyword},
      {"CounterStyle 5\nCounterStyle 1\nCounterLength 5\nFArea x\n", kControlBadCounterStyle},
      {kBase + "CounterStyle 0\n", kControlBadCounterStyle},
      {kBase + "CounterStyle 65537\n", kControlOk},
      {kBase + "CounterLength 7\nBogus line never read\n", kControlBadCounterLength},
      {kBase + "MaxFileAreas 0\n", kControlBadMaxFileAreas},
      {kBase + "MaxFileAreas 2049\n", kControlBadMaxFileAreas},
      {kBase + "MaxFileAreas 2048\n", kControlOk},
      {kBase + "Top 0\n", kControlBadTop},
      {kBase + "Top 101\n", kControlBadTop},
      {kBase + "MaxDescLen -1\n", kControlBadTruncateDesc},
      {kBase + "MaxDescLen 1025\n", kControlBadTruncateDesc},
      {kBase + "MaxDescLen 0\n", kControlOk},
      {kBase + "SortBy size\n", kControlBadSortBy},
      {kBase + "SortOrder up\n", kControlBadSortOrder},
      {kBase + "SortBy name\n", kControlNoSortOrder},
      {kBase + "Tabulate 10\n", kControlBadTabulateSyntax},
      {kBase + "Tabulate 0 10\n", kControlBadTabulateValue},
      {kBase + "Tabulate 42 10\n", kControlBadTabulateValue},
      {kBase + "Tabulate 10 42\n", kControlBadTabulateValue},
      {kBase + "Tabulate 10\t20\n", kControlBadTabulateSyntax},
      {kBase + "PageLength 0\n", kControlBadPageLength},
      {kBase + "PageLength 65536\n", kControlBadPageLength},
      {"MaxFilesIdx c:\\maxfiles.idx\n", kControlMaxFilesWithoutFArea},
      {kBase + "MaxFilesIdx c:\\maxfiles.idx\n", kControlOk},
      {kBase + "BBSOut c:\\top.bbs\n", kControlNoBBSLine},
      {kBase + "BBSOut c:\\top.bbs\nBBSLine @n\n", kControlOk},
      {kBase + "TextOut c:\\top.txt\n", kControlNoTextLine},
      {styleAndLength + "SortBy name\nBBSOut x\nTextOut y\n", kControlNoSortOrder},
      {styleAndLength + "BBSOut x\nTextOut y\n", kControlNoBBSLine},
      {styleAndLength + "TextOut y\n", kControlNoTextLine},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.text), c.code) << c.text;
  }
  EXPECT_EQ(ReadControlFile("c:\\missing.ctl", settings_, diagnostics_), kControlCannotOpen);
}

// The driver can tell the user why the open failed only if the reader leaves the platform's last
// error set, so both its text and its number are checked.
TEST_F(ControlFileTest, PathThatCannotBeOpenedKeepsTheSystemsReason) {
  testing::MakeHostDirs(dir_ / "sub");
  // Copied into a string because a later strerror call may overwrite the buffer it returns.
  const std::string noSuchFile = std::strerror(ENOENT);
  struct Case {
    const char* what;
    std::string path;
    std::string reason;  // empty: whatever the host says
  } cases[] = {
      {"an empty name, as a bare /c gives", "", noSuchFile},
      {"a missing file", "c:\\missing.ctl", noSuchFile},
      {"a missing directory", "c:\\nodir\\taly.ctl", noSuchFile},
      {"a directory", "c:\\sub", ""},
  };
  for (const Case& c : cases) {
    // Planting a known text shows whether the failed open recorded its own reason; without it, the
    // error of the previous case could pass for this one's.
    platform::SetLastError(0, "stale");
    EXPECT_EQ(ReadControlFile(c.path, settings_, diagnostics_), kControlCannotOpen) << c.what;
    EXPECT_NE(platform::LastErrorText(), "stale") << c.what;
    // For a directory the reason differs between hosts, so that row only has to replace the
    // planted text.
    if (!c.reason.empty()) {
      EXPECT_EQ(platform::LastErrorText(), c.reason) << c.what;
      EXPECT_EQ(platform::LastErrorNumber(), ENOENT) << c.what;
    }
  }
}

TEST_F(ControlFileTest, BadLineIsReportedWithItsNumberAndTextAsWritten) {
  // "TextHeader " has 11 characters, and 500 more make exactly the 511 of one piece. What follows
  // on the same line is then read as a new line with a keyword of its own.
  const std::string firstPiece = "TextHeader " + std::string(500, 'A');
  const std::string secondPiece = "NoSuch Value" + std::string(77, 'V');
  struct Case {
    std::string text;
    ControlFileResult code;
    int lineNumber;
    std::string lineCopy;
  };
  const std::vector<Case> cases = {
      {"; Comment\n\nCounterStyle 1\n  ;Indented Comment \\\r\n", kControlUnknownKeyword, 4, "  ;Indented Comment"},
      {"CounterStyle 1\r\nDEBUG  \r\nFArea x\r\n", kControlIllegalLine, 2, "DEBUG"},
      {"; x\n" + firstPiece + secondPiece + "\n", kControlUnknownKeyword, 3, secondPiece},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.text), c.code);
    EXPECT_EQ(diagnostics_.lineNumber, c.lineNumber);
    EXPECT_EQ(diagnostics_.lineCopy, c.lineCopy);
  }
}

// Line numbers count pieces, not line feeds: the three lines of kBase and the two pieces of the
// long line make 5.
TEST_F(ControlFileTest, LongLineArrivesInPiecesThatCountAsLines) {
  const std::string header = "TextHeader " + std::string(500, 'h');
  ASSERT_EQ(Read(kBase + header + "TextFooter Tail\n"), kControlOk);
  EXPECT_EQ(Join(settings_.TextHeader), std::string(500, 'h'));
  EXPECT_EQ(Join(settings_.TextFooter), "Tail");
  EXPECT_EQ(diagnostics_.lineNumber, 5);

  // A CR LF arrives as one line feed, as a text-mode read gives it; the pieces
  // after the first are blanks, which strip to empty lines.
  struct Case {
    std::size_t length;
    int lines;
  };
  // The line feed takes one place in the piece: 510 characters and the feed fill 511 and stay one
  // line, 511 need a second piece for the feed alone, and 1022 give 511, 511 and 1. Were the
  // carriage return counted too, the 510 row would give two lines.
  for (Case c : std::vector<Case>{{509, 1}, {510, 1}, {511, 2}, {1022, 3}}) {
    ASSERT_EQ(Read(kBase + ";" + std::string(c.length - 1, ' ') + "\r\n"), kControlOk);
    EXPECT_EQ(diagnostics_.lineNumber, 3 + c.lines) << c.length;
  }
}

// Each row reads its lines after kBase and looks at one setting. Repeated keywords show which
// settings take the last value, which collect a list and which can only be switched on.
TEST_F(ControlFileTest, SettingsFromValues) {
  ScopedEnv temp("TEMP", "C:\\TMP");
  ScopedEnv dir("TALY_TEST_DIR", "D:\\Dl\\");
  ScopedEnv unset("TALY_TEST_UNSET", std::nullopt);
  using Get = std::function<std::string(const Settings&)>;
  // These take a pointer to a member of Settings and give a function that reads it as text. Flags
  // go through num too, so true is expected as "1" and false as "0".
  auto num = [](auto member) -> Get { return [member](const Settings& s) { return std::to_string(s.*member); }; };
  auto text = [](auto member) -> Get { return [member](const Settings& s) { return Text(s.*member); }; };
  auto list = [](auto member) -> Get { return [member](const Settings& s) { return Join(s.*member); }; };
  struct Case {
    std::string lines;
    Get get;
    std::string expected;
  };
  // Expected values follow from the steps a line passes through. Trailing backslashes are stripped
  // with the line end, so IgnorePath gets one back, and a variable that itself ends in a backslash
  // ends up with two. SkipLines 70000 wraps to 70000 - 65536 = 4464. The keyword is cut off at its
  // first blank only, so a second blank stays at the front of a TextLine value. Texts keep their
  // case and their %TEMP% unexpanded, while paths are expanded and lowered.
  const std::vector<Case> cases = {
      {"FArea C:\\Max\\FAREA.DAT\\\\", text(&Settings::FArea), "c:\\max\\farea.dat"},
      {"LogFile c:\\A.log\nLogFile C:\\Logs\\B.LOG", text(&Settings::LogFile), "c:\\logs\\b.log"},
      {"LogFile %TEMP%\\Taly.log", text(&Settings::LogFile), "c:\\tmp\\taly.log"},
      {"LogFile %taly_test_unset%\\taly.log", text(&Settings::LogFile), "envnotfound\\taly.log"},
      {"LogFile c:\\a\tB.log", text(&Settings::LogFile), "c:\\a\tb.log"},
      {"BBSLog c:\\Max.log\nMailerLog c:\\BT.log\nBBSLog c:\\m2.log", list(&Settings::LogList),
       "c:\\max.log|c:\\bt.log|c:\\m2.log"},
      {"CounterStyle 3", num(&Settings::CounterStyle), "3"},
      {"CounterLength 6", num(&Settings::CounterLength), "6"},
      {"MaxFileAreas 100", num(&Settings::MaxFileAreas), "100"},
      {"IgnoreTic Yes", num(&Settings::IgnoreTic), "1"},
      {"IgnoreTic y", num(&Settings::IgnoreTic), "0"},
      {"ZeroPadd yes\nZeroPadd no", num(&Settings::ZeroPadd), "1"},
      {"MailerString Sent File\nMailerString SENT:", list(&Settings::MailerString), "Sent File|SENT:|DL-"},
      {"UploadLog C:\\Up.LOG", text(&Settings::UploadLog), "c:\\up.log"},
      {"StateDir /Var/Lib/Taly/", text(&Settings::StateDir), "/var/lib/taly/"},
      {"IgnorePath C:\\Files\\\\\nIgnorePath %Taly_Test_Dir%", list(&Settings::IgnorePath), "c:\\files\\|d:\\dl\\\\"},
      {"Debug no", num(&Settings::Debug), "1"},
      {"KillHardSpace YES", num(&Settings::KillHardSpace), "1"},
      {"Statistics c:\\Taly.Dat", text(&Settings::Statistics), "c:\\taly.dat"},
      {"History c:\\Taly\\History.TSV", text(&Settings::History), "c:\\taly\\history.tsv"},
      {"Top 10\nTop 65537", num(&Settings::Top), "1"},
      {"BBSOut c:\\Top.Bbs\nBBSLine x", text(&Settings::BBSOut), "c:\\top.bbs"},
      {"TextOut c:\\Top.Txt\nTextLine x", text(&Settings::TextOut), "c:\\top.txt"},
      {"Priority idle\nPriority high", num(&Settings::Priority), "1"},
      {"Priority Regular", num(&Settings::Priority), "2"},
      {"SystemName TimeCritical", num(&Settings::Priority), "3"},
      {"SystemName foreground", num(&Settings::Priority), "4"},
      {"SystemName My BBS", num(&Settings::Priority), "0"},
      {"TicFile Before\nTicFile after", num(&Settings::TicFile), "1"},
      {"TicFile after", num(&Settings::TicFile), "0"},
      {"MaxDescLen 80", num(&Settings::MaxDescLen), "80"},
      {"SortBy date\nSortOrder descending", num(&Settings::SortBy), "2"},
      {"SortBy Date\nSortOrder Descending\nSortOrder ascending", num(&Settings::SortOrder), "1"},
      {"AsciiAreaFile C:\\Areas.TXT", text(&Settings::AsciiAreaFile), "c:\\areas.txt"},
      {"Tabulate 41 1", num(&Settings::TabulateVal1), "40"},
      {"Tabulate 41 1", num(&Settings::TabulateVal2), "0"},
      {"Tabulate  10   20 30", num(&Settings::TabulateVal2), "19"},
      {"MaxFilesIdx C:\\Max\\MAXFILES.IDX", text(&Settings::MaxFilesIdx), "c:\\max\\maxfiles.idx"},
      {"RelaxedIndexMatch yes", num(&Settings::RelaxedIndexMatch), "1"},
      {"SkipLines -3", num(&Settings::SkipLines), "-3"},
      {"SkipLines \t+7x", num(&Settings::SkipLines), "7"},
      {"SkipLines abc", num(&Settings::SkipLines), "0"},
      {"SkipLines 70000", num(&Settings::SkipLines), "4464"},
      {"SkipLines -70000", num(&Settings::SkipLines), "-4464"},
      {"FilenamesUppercase off", num(&Settings::FilenamesUppercase), "1"},
      {"TextHeader Top  Files\nTextHeader %TEMP%", list(&Settings::TextHeader), "Top  Files|%TEMP%"},
      {"TextFooter The End", list(&Settings::TextFooter), "The End"},
      {"TextLine @Name\nTextLine  @Count X", text(&Settings::TextLine), " @Count X"},
      {"BBSHeader |15Top\nBBSHeader ---", list(&Settings::BBSHeader), "|15Top|---"},
      {"BBSFooter Bye", list(&Settings::BBSFooter), "Bye"},
      {"BBSLine @Name\t@Count", text(&Settings::BBSLine), "@Name\t@Count"},
      {"BBSPageHeader More", list(&Settings::BBSPageHeader), "More"},
      {"BBSPageFooter [More]", list(&Settings::BBSPageFooter), "[More]"},
      {"ShowOnlyIfExists Yes", num(&Settings::ShowOnlyIfExists), "1"},
      {"PageLength -5", num(&Settings::PageLength), "-5"},
      {"HtmlOut C:\\WWW\\%Taly_Test_Dir%Top.HTML", text(&Settings::HtmlOut), "c:\\www\\d:\\dl\\top.html"},
      {"HtmlTitle  Die Top-Downloads  der M\x84use\nHtmlTitle Mein  %TEMP% BBS\x8e",
       [](const Settings& s) { return s.HtmlTitle; }, "Mein  %TEMP% BBS\x8e"},
  };
  // All rows fill the same settings_, and LogList is not reset between them. A second row that
  // names BBSLog or MailerLog would also find the entries of the first.
  for (const Case& c : cases) {
    ASSERT_EQ(Read(kBase + c.lines + "\n"), kControlOk) << c.lines;
    EXPECT_EQ(c.get(settings_), c.expected) << c.lines;
  }
}

// The first read moves many fields away from their defaults; the second, of kBase alone, must
// bring them back, so nothing leaks from one control file into the next.
TEST_F(ControlFileTest, DefaultsReplaceEverythingButTheLogList) {
  ASSERT_EQ(Read(kBase + "Top 5\nPageLength 9\nTabulate 2 3\nDebug x\nPriority idle\nMailerString S\n"
                         "LogFile c:\\l\nTextHeader H\nSortBy name\nSortOrder ascending\nBBSLog c:\\b.log\n"
                         "HtmlTitle Mine\n"),
            kControlOk);
  ASSERT_EQ(Read(kBase), kControlOk);
  EXPECT_EQ(Join(settings_.LogList), "c:\\b.log");
  EXPECT_EQ(settings_.Top, 25);
  EXPECT_EQ(settings_.PageLength, 20);
  EXPECT_EQ(settings_.TabulateVal1, 14);
  EXPECT_EQ(settings_.TabulateVal2, 32);
  // A fresh Settings holds 0 here, so the 1024 comes from the reader's own reset and not from the
  // member initialiser.
  EXPECT_EQ(settings_.MaxFileAreas, 1024);
  EXPECT_EQ(settings_.SortBy + settings_.SortOrder + settings_.Priority + settings_.SkipLines, 0);
  EXPECT_FALSE(settings_.Debug);
  // The entry "S" of the first read is gone, and "DL-" is there although no MailerString line was
  // given.
  EXPECT_EQ(Join(settings_.MailerString), "DL-");
  EXPECT_FALSE(settings_.LogFile.has_value());
  EXPECT_TRUE(settings_.TextHeader.empty());
  EXPECT_EQ(settings_.HtmlTitle, "Top downloads");
}

TEST_F(ControlFileTest, ExcludeFromListFileGivesUpperCaseLines) {
  // The list has an empty line, trailing blanks, a line longer than one piece and an end mark with
  // text after it. The literal is split after \x1a because the "a" of "after" would otherwise be
  // taken as a hex digit.
  WriteHostFile(dir_ / "LISTS/EXCL.LST", "*.Zip\r\n\r\nfile?.txt  \r\n" + std::string(600, 'x') +
                                             "\r\nLast\x1a"
                                             "after the end");
  WriteHostFile(dir_ / "two.lst", "two\n");
  ASSERT_EQ(Read(kBase + "ExcludeFromList c:\\lists\\excl.lst\nExcludeFromList c:\\missing.lst\n"
                         "ExcludeFromList c:\\two.lst\n"),
            kControlOk);
  // The empty line stays as an empty entry, the 600 characters arrive as 511 and 89, and the
  // unreadable second list adds nothing between LAST and TWO.
  EXPECT_EQ(Join(settings_.ExcludeFromList),
            "*.ZIP||FILE?.TXT|" + std::string(511, 'X') + "|" + std::string(89, 'X') + "|LAST|TWO");
  // Lines of the list files are not counted: three from kBase and three ExcludeFromList lines make
  // 6.
  EXPECT_EQ(diagnostics_.lineNumber, 6);
}

TEST(ExpandEnvironment, References) {
  // "TALY_" and 122 letters make 127 characters, the longest name that is looked up. One more
  // letter leaves the reference in the text, even though that variable is defined too.
  const std::string name127 = "TALY_" + std::string(122, 'N');
  const std::string name128 = name127 + "N";
  ScopedEnv temp("TEMP", "C:\\TMP");
  ScopedEnv unset("TALY_TEST_UNSET", std::nullopt);
  ScopedEnv long127(name127, "Found");
  ScopedEnv long128(name128, "NotLookedUp");
  ScopedEnv longValue("TALY_TEST_LONG", std::string(700, 'L'));
  struct Case {
    std::string text;
    std::string expected;
  };
  // An unclosed reference is copied up to and including the white space that ended it, and the
  // scan goes on from there, so "%x %temp%" still expands its second name. The result is lowered
  // as a whole, which is why even "EnvNotFound" and the name left unexpanded come out in lower
  // case.
  const std::vector<Case> cases = {
      {"%temp%\\taly.log", "c:\\tmp\\taly.log"},
      {"%TEMP%%TEMP%", "c:\\tmpc:\\tmp"},
      {"%taly_test_unset%\\x", "envnotfound\\x"},
      {"c:\\100%%\\X", "c:\\100%\\x"},
      {"%%", "%"},
      {"c:\\50%\\x", "c:\\50%\\x"},
      {"%x %temp%", "%x c:\\tmp"},
      {"%a\tb%", "%a\tb%"},
      {"%", "%"},
      {"%" + name127 + "%", "found"},
      {"%" + name128 + "%\\x", "%" + std::string("taly_") + std::string(123, 'n') + "%\\x"},
      {"c:\\%taly_test_long%\\x", "c:\\" + std::string(700, 'l') + "\\x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandEnvironment(c.text), c.expected) << c.text;
  }
  // Hides the TEMP set above for the rest of the test, to show that an undefined TEMP gets no
  // special fallback.
  ScopedEnv noTemp("TEMP", std::nullopt);
  EXPECT_EQ(ExpandEnvironment("%TEMP%\\taly.log"), "envnotfound\\taly.log");
}

}  // namespace
}  // namespace taly
