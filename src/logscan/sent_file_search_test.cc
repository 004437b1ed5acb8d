// Tests of the sent-file search: which lines give which names, and which are refused.
#include "logscan/sent_file_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "logscan/log_line_handler.h"
#include "support/recording_run_log.h"

namespace taly {
namespace {

struct LineCase {
  std::string line;
  std::vector<std::string> mailerStrings;  // "DL-" is added behind them
  std::vector<std::string> ignorePaths;
  std::optional<std::string> name;  // what is appended, if anything
  bool counted;
};

struct HandledLine {
  std::vector<std::string> names;
  int count = 0;
};

HandledLine Handle(const LineCase& c, platform::PathLimits limits = platform::PathLimits{255, 255, 255, 260}) {
  Settings settings;
  for (const std::string& s : c.mailerStrings) settings.MailerString.Append(s);
  settings.MailerString.Append("DL-");
  for (const std::string& p : c.ignorePaths) settings.IgnorePath.Append(p);
  RunFlags flags;
  StringList downloads;
  ScanContext context{settings, flags, nullptr, limits};  // the handler keeps a reference to it
  LogLineHandler handler(context, downloads);
  handler.Line(c.line);
  HandledLine out;
  for (const ListItem& item : downloads) out.names.emplace_back(item.text);
  out.count = handler.count();
  return out;
}

void ExpectCase(const LineCase& c, const HandledLine& got) {
  SCOPED_TRACE("line: " + c.line);
  if (!c.name) {
    EXPECT_TRUE(got.names.empty()) << got.names.front();
    EXPECT_EQ(got.count, 0);
    return;
  }
  ASSERT_EQ(got.names.size(), 1u);
  EXPECT_EQ(got.names[0], *c.name);
  EXPECT_EQ(got.count, c.counted ? 1 : 0);
}

TEST(SentFileSearch, LinesGiveOrRefuseNames) {
  const std::vector<std::string> sent = {"Sent"};
  const std::vector<LineCase> cases = {
      {"+ 02 Feb 18:46:26 MAX  DL-Z C:\\FILES\\UTIL\\FOO.ZIP", {}, {}, "c:\\files\\util\\foo.zip", true},
      {"Sent FOO.ZIP; 12345 bytes", sent, {}, "foo.zip", true},
      {"Sent FOO.ZIP", {}, {}, std::nullopt, false},    // no MailerString: only "DL-" counts
      {"SENT FOO.ZIP", sent, {}, std::nullopt, false},  // case-sensitive
      {"Sent C:\\FILES\\NODELIST.TIC", sent, {}, "c:\\files\\nodelist.tic", false},
      {"Sent C:\\FILES\\NODELIST.TICS", sent, {}, "c:\\files\\nodelist.tics", true},
      {"Sent C:\\MAIL\\OUT\\0000FFFE.SU0", sent, {}, std::nullopt, false},
      {"Sent MAIL.MO3", sent, {}, std::nullopt, false},
      {"Sent OFFLINE.QWK", sent, {}, std::nullopt, false},
      {"Sent DATA.OUTPUT", sent, {}, std::nullopt, false},
      {"Sent 0000FFFE.PKT", sent, {}, std::nullopt, false},
      {"Sent FOO.S", sent, {}, "foo.s", true},
      {"Sent FOO.PK", sent, {}, "foo.pk", true},
      {"DL-Z XENIAQUTX.ZIP", {}, {}, "xeniaqutx.zip", true},
      {"Sending timeout", {"Sending"}, {}, std::nullopt, false},
      {"DL-Z c:\\files\\END.ZIP", {}, {}, std::nullopt, false},  // a rejected base name in any directory
      {"DL-Z c:/files/end.zip", {}, {}, std::nullopt, false},    // forward slashes split too
      {"Sent C:\\MAIL\\OUT\\FOO.ZIP", sent, {"c:\\mail\\out\\"}, std::nullopt, false},
      {"Sent C:\\MAIL\\OUT\\SUB\\FOO.ZIP", sent, {"c:\\mail\\out\\"}, "c:\\mail\\out\\sub\\foo.zip", true},
      {"Sent FOO.ZIP", sent, {"c:\\mail\\out\\"}, "foo.zip", true},  // no directory: never ignored
      // The first search string in list order decides, wherever it stands.
      {"Sent A.ZIP, Sending B.ZIP", {"Sending", "Sent"}, {}, "b.zip", true},
      // Once that string's name is refused the line is done: "DL-" is not tried.
      {"Sent timeout DL-Z FOO.ZIP", sent, {}, std::nullopt, false},
      {"DL-Z  FOO.ZIP", {}, {}, "", true},    // two blanks: the empty name
      {"DL-Z", {}, {}, std::nullopt, false},  // no blank behind the match
      {"xxDL-", {}, {}, std::nullopt, false},
      {"Sent file FOO.ZIP", {"Sent fi"}, {}, "foo.zip", true},      // the rest of the matched word is passed over
      {"DL-Z C:\\\x8E\xC4.ZIP", {}, {}, "c:\\\x8E\xC4.zip", true},  // only ASCII letters are lowered
      // Names longer than a word, ended within a word, at its bound and by the line's end.
      {"Sent C:\\FILES\\AREA169\\16900009.ZIP; 12345 bytes", sent, {}, "c:\\files\\area169\\16900009.zip", true},
      {"Sent ABCDEFGH IJ", sent, {}, "abcdefgh", true},
      {"Sent C:\\\xC1\xDA@[`{ABCDEFGHIJKLMNOPQRSTUVWXYZ", sent, {}, "c:\\\xC1\xDA@[`{abcdefghijklmnopqrstuvwxyz", true},
  };
  for (const LineCase& c : cases) ExpectCase(c, Handle(c));
}

// The name behind a match of every length up to three steps of sixteen, ended
// by each ending byte or the line's end, with capitals, the bytes beside them
// and bytes from 0x80 on: the bytes up to the first ending byte, lowered.
TEST(SentFileSearch, NameIsTheLoweredBytesUpToTheFirstEnding) {
  const std::string letters = "AZaz@[`{\xC1\xDA\x80\xFF" "09.\\:";
  int checked = 0;
  for (std::size_t length = 0; length <= 48; ++length) {
    std::string name;
    for (std::size_t i = 0; i < length; ++i) name += letters[(i * 7 + length) % letters.size()];
    std::string lowered = name;
    for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    for (std::string ending : {" 12345 bytes", ";", "\nX", ""}) {
      std::string line = "DL-Z " + name + ending;
      std::string got = "stale";
      ASSERT_TRUE(NameAfterMatch(line, SearchMatch{0, 3}, got));
      EXPECT_EQ(got, lowered) << "length " << length << ", ending \"" << ending << "\"";
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(SentFileSearch, NamePartsAreCutToTheLimitsBeforeTheTests) {
  const platform::PathLimits dos{8, 4, 129, 144};
  const std::vector<LineCase> cases = {
      {"DL-Z C:\\FILES\\NODELIST.TICK", {}, {}, "c:\\files\\nodelist.tick", false},  // ".tic" after the cut
      {"DL-Z transmitting.zip", {}, {}, "transmitting.zip", true},                   // "transmit" is no rejected name
      {"DL-Z XENIAQUTX.ZIP", {}, {}, std::nullopt, false},                           // "xeniaqut" after the cut
  };
  for (const LineCase& c : cases) ExpectCase(c, Handle(c, dos));
}

TEST(SentFileSearch, NameSplitAgreesWithThePlatformSplit) {
  const std::string names[] = {"",
                               "foo",
                               "foo.zip",
                               "c:",
                               "c:foo.zip",
                               "c:\\",
                               "c:\\a\\b.c.d",
                               "c:/a/b/.zip",
                               "a.b\\c",
                               "\\x.tic",
                               "c:\\d.d\\f",
                               "x:y",
                               "nodelist.tickle",
                               "verylongbase.extension",
                               "c:\\files\\area169\\16900009.zip",
                               "c:12345678"};
  std::vector<std::string> all(std::begin(names), std::end(names));
  // A separator and a dot at every place of two words and a half, before and
  // behind each other, with and without a drive.
  for (std::size_t separator = 0; separator <= 20; ++separator) {
    for (std::size_t dot = 0; dot <= 20; ++dot) {
      std::string name(20, 'a');
      name.insert(separator, "\\");
      name.insert(dot, ".");
      all.push_back(name);
      all.push_back("c:" + name);
    }
  }
  for (const platform::PathLimits& limits :
       {platform::PathLimits{255, 255, 255, 260}, platform::PathLimits{8, 4, 3, 144}}) {
    for (const std::string& name : all) {
      platform::PathParts expected = platform::SplitPath(name, limits);
      NameParts parts = SplitSentName(name, limits);
      EXPECT_EQ(parts.drive, expected.drive) << name;
      EXPECT_EQ(parts.directory, expected.directory) << name;
      EXPECT_EQ(parts.base, expected.base) << name;
      EXPECT_EQ(parts.extension, expected.extension) << name;
    }
  }
}

// An extension is refused exactly when an entry of the table begins it: every
// entry, each one lengthened and shortened, and their neighbours in the alphabet.
TEST(SentFileSearch, AnExtensionIsRefusedWhenAnEntryBeginsIt) {
  std::vector<std::string> extensions = {"", ".", ".zip", ".tic", "x"};
  for (std::string_view entry : RejectedExtensions) {
    std::string e(entry);
    extensions.insert(extensions.end(), {e, e + "0", e + "zz", e.substr(0, e.size() - 1)});
    for (char step : {-1, 1}) {
      std::string neighbour = e;
      neighbour[1] = static_cast<char>(neighbour[1] + step);
      extensions.push_back(neighbour);
    }
  }
  const platform::PathLimits host{255, 255, 255, 255};
  int refused = 0;
  for (const std::string& extension : extensions) {
    bool expected = false;
    for (std::string_view entry : RejectedExtensions) expected = expected || extension.rfind(entry, 0) == 0;
    refused += expected ? 1 : 0;
    NameVerdict verdict = JudgeSentName("c:\\files\\foo" + extension, StringList(), host);
    EXPECT_EQ(verdict == NameVerdict::Refused, expected) << extension;
  }
  EXPECT_GT(refused, 0);
}

TEST(SentFileSearch, DebugLineTellsWhereTheMatchBegins) {
  Settings settings;
  settings.MailerString.Append("DL-");
  RunFlags flags;
  StringList downloads;
  for (bool debug : {false, true}) {
    settings.Debug = debug;
    testing::RecordingRunLog log;
    ScanContext context{settings, flags, &log, platform::NameLimits()};
    LogLineHandler handler(context, downloads);
    handler.Line("+ 02 Feb DL-Z TIMEOUT");  // refused names still give the line
    std::vector<testing::RecordedLine> expected;
    if (debug) expected.push_back({RunLog::kDebug, "TALY [Debug] The calculated DynaIndent is 9"});
    EXPECT_EQ(log.lines, expected) << "debug " << debug;
  }
}

}  // namespace
}  // namespace taly
