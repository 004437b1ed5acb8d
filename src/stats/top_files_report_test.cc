// The Top Files report: template expansion, row texts, paging of the BBS output,
// whole runs on stat files written by the fixture, and every failure result.
#include "stats/top_files_report.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures/stat_file.h"
#include "lists/text_format.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "stats/report_entries.h"
#include "support/test_files.h"

namespace taly {
namespace {

using testing::ReadHostFile;
using testing::StatFixtureEntry;
using testing::TempDriveC;
using testing::WriteHostFile;

// Every part shown is below ten, so "Feb/02/96" also proves the zero padding of the day.
const platform::LocalTime kFeb2nd{1996, 2, 2, 12, 0, 0, 5};

// These cases call the three-argument overload, which makes one pass over the line per token:
// rank, name, downloads, date, size. The order is part of the contract, because a later pass also
// sees text that an earlier one inserted.
TEST(ExpandTemplate, TokensOrderAndAlignment) {
  const platform::LocalTime date{2024, 12, 31, 23, 59, 58, 2};
  // For rank 7 and 1536 bytes, the rank is padded to "  7", the name to 12 columns, the downloads
  // to "  42", and 1536 / 1024 = 1 gives "    1K" in 6 columns.
  const std::string fullTemplate = "@RANK@. @NAME@ @DLS@ @DATE@ @SIZE@";
  const std::string longName(200, 'L');
  // The token sits between two runs of 5000 characters, so the text before and after a match must
  // be copied whole, whatever its length.
  const std::string longTemplate = std::string(5000, '-') + "@NAME@" + std::string(5000, '+');
  auto row = [](std::string name, std::uint32_t downloads, std::optional<platform::LocalTime> when,
                std::optional<std::uint64_t> size) {
    return ReportEntry{.displayName = std::move(name), .downloads = downloads, .date = when, .size = size};
  };
  // Widths are minimums: 40000 downloads, rank 100 and a 200-letter name come out uncut. Sizes
  // round down, so 1023 bytes is "0K", and 5 << 32 bytes needs 64-bit arithmetic to give
  // 20971520K. Tokens match by exact case and need both @ signs. A file named "@DLS@" is first
  // padded with 7 spaces, then its name is replaced by "  42", which leaves 11 columns instead of
  // 12.
  struct Case {
    std::string lineTemplate;
    ReportEntry entry;
    int rank;
    std::string expected;
  } cases[] = {
      {fullTemplate, row("FOO.ZIP", 42, kFeb2nd, 1536), 7, "  7. FOO.ZIP        42 Feb/02/96     1K"},
      {"@NAME@|@NAME@", row("FOO.ZIP", 42, kFeb2nd, 1536), 1, "FOO.ZIP     |FOO.ZIP     "},
      {"no tokens at all", row("FOO.ZIP", 42, kFeb2nd, 1536), 3, "no tokens at all"},
      {"[@DATE@][@SIZE@]", row("GONE.ZIP", 5, std::nullopt, std::nullopt), 1, "[n/a][   n/a]"},
      {"@DLS@|@SIZE@", row("BIG.ARJ", 40000, kFeb2nd, 1023), 1, "40000|    0K"},
      {"@SIZE@", row("HUGE.ISO", 1, kFeb2nd, 5ull << 32), 1, "20971520K"},
      {"@RANK@ @DATE@", row("A", 0, platform::LocalTime{2001, 2, 10, 1, 2, 3, 6}, 0), 100, "100 Feb/10/01"},
      {"@DATE@", row("A", 0, date, 0), 1, "Dec/31/24"},
      {"@DATE@", row("A", 0, platform::LocalTime{2000, 1, 1, 0, 0, 0, 6}, 0), 1, "Jan/01/00"},
      {"@rank@ @Name@ @DLS", row("A", 1, kFeb2nd, 0), 1, "@rank@ @Name@ @DLS"},
      // A later pass searches what earlier passes inserted, a pass never its own insertion.
      {"@NAME@", row("@DLS@", 42, kFeb2nd, 0), 1, "  42       "},
      {"@NAME@", row("@NAME@", 42, kFeb2nd, 0), 1, "@NAME@      "},
      {"@NAME@!", row(longName, 1, kFeb2nd, 0), 1, longName + "!"},
      {longTemplate, row("X", 1, kFeb2nd, 0), 1, std::string(5000, '-') + "X           " + std::string(5000, '+')},
  };
  // The failure message shows only the first 40 characters, as one template is over 10000
  // characters long.
  for (const Case& c : cases)
    EXPECT_EQ(ExpandTemplate(c.lineTemplate, c.entry, c.rank), c.expected) << c.lineTemplate.substr(0, 40);
}

// A name is cut after the last backslash, slash or drive colon and put in upper case. Ranking has
// to be stable and compare names as unsigned bytes; with signed bytes "\x8e" would come before
// "B".
TEST(ReportRows, DisplayNameAndRankOrder) {
  EXPECT_EQ(DisplayName("c:\\files\\foo.zip"), "FOO.ZIP");
  EXPECT_EQ(DisplayName("c:foo.zip"), "FOO.ZIP");
  EXPECT_EQ(DisplayName("files/sub\\readme"), "README");
  EXPECT_EQ(DisplayName(""), "");
  // Most downloads first, then by name byte for byte (so "B" before "a" and "\x8e"),
  // and equal rows in the order they came.
  std::vector<ReportEntry> rows = {{.displayName = "a", .downloads = 3, .date = {}, .size = 1},
                                   {.displayName = "B", .downloads = 3, .date = {}, .size = 2},
                                   {.displayName = "\x8e", .downloads = 3, .date = {}, .size = 3},
                                   {.displayName = "Z", .downloads = 65535, .date = {}, .size = 4},
                                   {.displayName = "B", .downloads = 3, .date = {}, .size = 5},
                                   {.displayName = "C", .downloads = 0, .date = {}, .size = 6}};
  RankReportEntries(rows);
  // The sizes 1 to 6 serve as row labels, which tells the two "B" rows apart: 2 before 5 in the
  // result shows that equal rows keep their order.
  std::vector<std::uint64_t> order;
  for (const ReportEntry& row : rows) order.push_back(*row.size);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{4, 2, 5, 1, 3, 6}));
}

// A drive c: with the stat file, the output folder and the listed files.
struct ReportDrive {
  TempDriveC dir;
  ReportDrive() { testing::MakeHostDirs(dir / "out"); }
  // The file name must match Statistics in ReportSettings.
  void Stat(const std::vector<StatFixtureEntry>& entries) { testing::WriteStatFixture(dir / "taly.dat", entries); }
  // The result is empty when there is no such file, which lets a test tell an output never written
  // from one written empty.
  std::optional<std::string> Text() const { return ReadHostFile(dir / "out/top.txt"); }
  std::optional<std::string> Bbs() const { return ReadHostFile(dir / "out/top.bbs"); }
};

void Fill(StringList& list, std::initializer_list<const char*> lines) {
  for (const char* line : lines) list.Append(line);
}

// The base for the whole runs: a stat file and a text output, with no History, BBS output or HTML
// page set here. Tests add what they need to the copy they get. The *.GIF pattern matters to the
// whole run below, where it drops a file that would otherwise rank second.
Settings ReportSettings() {
  Settings s;
  s.Statistics = "c:\\taly.dat";
  s.TextOut = "c:\\out\\top.txt";
  s.TextLine = "@RANK@. @NAME@ @DLS@ @DATE@ @SIZE@";
  Fill(s.TextHeader, {"Top files", ""});
  Fill(s.TextFooter, {"--"});
  Fill(s.ExcludeFromList, {"*.GIF"});
  return s;
}

// The last line gets its line end too, and an empty string becomes a blank line, as in the text
// header.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

TEST(TopFilesReport, PageBreaksOfTheBbsOutput) {
  // Both ends are included, and the format repeats what BBSLine "#@RANK@" yields once the rank is
  // padded to 3 columns.
  auto ranks = [](int first, int last) {
    std::vector<std::string> lines;
    for (int i = first; i <= last; ++i) lines.push_back(Format("#%3d", i));
    return lines;
  };
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const std::vector<std::string> H{"H"}, PH{"PH"}, PF{"PF"}, F{"F"};
  struct Case {
    // The first page header and the last page footer are written whatever the length; breaks come
    // between them. Length 20 with top 45 breaks before ranks 20 and 40, so the first page holds
    // only 19 ranks. Length 1 breaks before rank 1 as well, leaving an empty first page. The
    // remainder of a division by -5 is zero for the same ranks as by 5, so the sign makes no
    // difference. Top 100 stops at the 50 rows there are.
    std::int16_t pageLength, top;
    std::vector<std::string> bbs;
  } cases[] = {
      {20, 45, join({H, PH, ranks(1, 19), PF, PH, ranks(20, 39), PF, PH, ranks(40, 45), PF, F})},
      {1, 3, join({H, PH, PF, PH, ranks(1, 1), PF, PH, ranks(2, 2), PF, PH, ranks(3, 3), PF, F})},
      // A negative length pages as its size; only 0 means one page.
      {-5, 12, join({H, PH, ranks(1, 4), PF, PH, ranks(5, 9), PF, PH, ranks(10, 12), PF, F})},
      {2, 5, join({H, PH, ranks(1, 1), PF, PH, ranks(2, 3), PF, PH, ranks(4, 5), PF, F})},
      {-2, 5, join({H, PH, ranks(1, 1), PF, PH, ranks(2, 3), PF, PH, ranks(4, 5), PF, F})},
      {-1, 2, join({H, PH, PF, PH, ranks(1, 1), PF, PH, ranks(2, 2), PF, F})},
      {0, 30, join({H, PH, ranks(1, 30), PF, F})},
      {20, 100, join({H, PH, ranks(1, 19), PF, PH, ranks(20, 39), PF, PH, ranks(40, 50), PF, F})},
  };
  for (const Case& c : cases) {
    ReportDrive drive;
    std::vector<StatFixtureEntry> entries;
    // Downloads fall from 99 to 50 as i rises, so file i gets rank i and the expected ranks can be
    // simple number runs.
    for (int i = 1; i <= 50; ++i) entries.push_back({Format("c:\\f\\%03d.zip", i), static_cast<std::uint16_t>(100 - i), 0});
    drive.Stat(entries);
    Settings s = ReportSettings();
    s.TextLine = "@RANK@";
    s.BBSOut = "c:\\out\\top.bbs";
    s.BBSLine = "#@RANK@";
    Fill(s.BBSHeader, {"H"});
    Fill(s.BBSPageHeader, {"PH"});
    Fill(s.BBSPageFooter, {"PF"});
    Fill(s.BBSFooter, {"F"});
    s.PageLength = c.pageLength;
    s.Top = c.top;
    // The second flag skips the file lookup; the listed files are not on the drive, and no row may
    // depend on that here.
    ASSERT_EQ(RunTopFilesReport(s, RunFlags{false, true}), kReportWritten);
    EXPECT_EQ(drive.Bbs(), CrLf(c.bbs)) << "page length " << c.pageLength << " top " << c.top;
    // The text output has no pages: the same run must give its ranks unbroken, limited by Top or
    // by the 50 rows, whichever is smaller.
    std::vector<std::string> text{"Top files", ""};
    for (int i = 1; i <= std::min<int>(c.top, 50); ++i) text.push_back(Format("%3d", i));
    text.push_back("--");
    EXPECT_EQ(drive.Text(), CrLf(text)) << "page length " << c.pageLength;
  }
}

// The date of a listed file as the report shows it, from its own time stamp.
std::string ShownDate(const std::string& path) {
  // A table of its own keeps the expected month independent of the function the report uses.
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  platform::FileInfo info;
  EXPECT_EQ(platform::QueryFile(path, info), platform::OpenResult::Ok);
  // The report's date column is compared with the last access time. The files are stamped when the
  // test writes them, so the expected dates cannot be fixed text.
  platform::LocalTime t = platform::ToLocalTime(info.lastAccess);
  return Format("%s/%02d/%02d", months[t.month - 1], t.day, t.year % 100);
}

// The widths 3, 12, 4 and 6 and the punctuation mirror TextLine in ReportSettings; a change to one
// needs the same change in the other.
std::string Row(int rank, const char* name, const char* dls, const std::string& date, const char* size) {
  return Format("%3d. %-12s %4s %s %6s", rank, name, dls, date.c_str(), size);
}

TEST(TopFilesReport, WholeRunWithAndWithoutFileLookup) {
  ReportDrive drive;
  // Two files tie at 42 and are ordered by name, BAR before FOO. Two share the name FOO.ZIP in
  // different folders and must stay separate rows, each with its own size.
  drive.Stat({{"c:\\files\\foo.zip", 42, 1},
              {"c:\\files\\bar.zip", 42, 2},
              {"c:\\other\\foo.zip", 7, 3},
              {"c:\\files\\pic.gif", 100, 4},
              {"c:\\files\\gone.zip", 5, 5},
              {"c:\\files\\big.arj", 40000, 6}});
  // gone.zip is in the statistics but is not created, which makes it the row that ShowOnlyIfExists
  // decides on. The sizes show rounding down: 1536 is 1K, 100 is 0K, 5000 is 4K.
  WriteHostFile(drive.dir / "files/foo.zip", std::string(1536, 'f'));
  WriteHostFile(drive.dir / "files/bar.zip", std::string(100, 'b'));
  WriteHostFile(drive.dir / "other/foo.zip", std::string(2048, 'o'));
  WriteHostFile(drive.dir / "files/pic.gif", "gif");
  WriteHostFile(drive.dir / "files/big.arj", std::string(5000, 'a'));
  const std::string big = ShownDate("c:\\files\\big.arj"), bar = ShownDate("c:\\files\\bar.zip"),
                    foo = ShownDate("c:\\files\\foo.zip"), other = ShownDate("c:\\other\\foo.zip");
  // With the lookup skipped, ShowOnlyIfExists has no effect: even GONE.ZIP is listed, and each
  // date and size is "n/a". With the lookup on, GONE.ZIP stays with "n/a" or is dropped according
  // to the setting.
  struct Case {
    bool skipLookup, showOnlyIfExists;
    std::vector<std::string> rows;
  } cases[] = {
      {true, true,
       {Row(1, "BIG.ARJ", "40000", "n/a", "n/a"), Row(2, "BAR.ZIP", "42", "n/a", "n/a"),
        Row(3, "FOO.ZIP", "42", "n/a", "n/a"), Row(4, "FOO.ZIP", "7", "n/a", "n/a"),
        Row(5, "GONE.ZIP", "5", "n/a", "n/a")}},
      {false, false,
       {Row(1, "BIG.ARJ", "40000", big, "4K"), Row(2, "BAR.ZIP", "42", bar, "0K"), Row(3, "FOO.ZIP", "42", foo, "1K"),
        Row(4, "FOO.ZIP", "7", other, "2K"), Row(5, "GONE.ZIP", "5", "n/a", "n/a")}},
      {false, true,
       {Row(1, "BIG.ARJ", "40000", big, "4K"), Row(2, "BAR.ZIP", "42", bar, "0K"), Row(3, "FOO.ZIP", "42", foo, "1K"),
        Row(4, "FOO.ZIP", "7", other, "2K")}},
  };
  for (const Case& c : cases) {
    Settings s = ReportSettings();
    s.ShowOnlyIfExists = c.showOnlyIfExists;
    ASSERT_EQ(RunTopFilesReport(s, RunFlags{false, c.skipLookup}), kReportWritten);
    std::vector<std::string> lines{"Top files", ""};
    lines.insert(lines.end(), c.rows.begin(), c.rows.end());
    lines.push_back("--");
    EXPECT_EQ(drive.Text(), CrLf(lines)) << "skip " << c.skipLookup << " only existing " << c.showOnlyIfExists;
    // BBSOut is not set, so the BBS lines go to an output that was never begun and no file may
    // appear.
    EXPECT_FALSE(drive.Bbs());
  }
}

TEST(TopFilesReport, ProgressLinesOnStandardError) {
  ReportDrive drive;
  drive.Stat({{"c:\\a.zip", 1, 1}});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunTopFilesReport(ReportSettings(), RunFlags{false, true}), kReportWritten);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "\xfe Reading statistics (may take a while)...\n\xfe Sorting downloads...\n\xfe Writing output...\n");
}

TEST(TopFilesReport, FailuresWriteNothingOrKeepTheOldReport) {
  const std::string valid = testing::StatFileBytes({{"c:\\a.zip", 1, 1}});
  std::string version6 = valid;
  // The first byte of the stat file holds its version, so this changes the version and nothing
  // else.
  version6[0] = 6;
  struct Case {
    const char* what;
    // Runs after the common settings are made, so a case can override them as well as write the
    // stat file.
    std::function<void(ReportDrive&, Settings&)> arrange;
    int result;
    bool textKept;  // the old text report is still there, untouched
  } cases[] = {
      {"no stat file", [](ReportDrive&, Settings&) {}, kReportStatUnopenable, true},
      {"stat file is a directory", [](ReportDrive& d, Settings&) { testing::MakeHostDirs(d.dir / "taly.dat"); },
       kReportStatUnopenable, true},
      {"version 6", [&](ReportDrive& d, Settings&) { WriteHostFile(d.dir / "taly.dat", version6); },
       kReportOldVersion, true},
      {"ends early", [&](ReportDrive& d, Settings&) { WriteHostFile(d.dir / "taly.dat", valid.substr(0, 30)); },
       kReportStatDamaged, true},
      {"bucket count above 50",
       [&](ReportDrive& d, Settings&) { WriteHostFile(d.dir / "taly.dat", testing::RawStatFile().Count(51).bytes()); },
       kReportStatDamaged, true},
      {"text output cannot be created",
       [&](ReportDrive& d, Settings& s) {
         // The stat file is good, so the run gets as far as opening its outputs, and the failure
         // is the output's own.
         WriteHostFile(d.dir / "taly.dat", valid);
         s.TextOut = "q:\\top.txt";
       },
       kReportTextOutFailed, true},
      {"BBS output cannot be created",
       [&](ReportDrive& d, Settings& s) {
         WriteHostFile(d.dir / "taly.dat", valid);
         // The text output has already been begun when this one fails. The old text report
         // survives because both outputs are begun before either is committed.
         s.BBSOut = "q:\\top.bbs";
       },
       kReportBBSOutFailed, true},
  };
  for (const Case& c : cases) {
    ReportDrive drive;
    // An earlier report is in place before each run, so a failure that truncated or replaced it
    // would show.
    WriteHostFile(drive.dir / "out/top.txt", "old report\r\n");
    Settings s = ReportSettings();
    s.BBSOut = "c:\\out\\top.bbs";
    s.BBSLine = "@NAME@";
    c.arrange(drive, s);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunTopFilesReport(s, RunFlags{}), c.result) << c.what;
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(drive.Text(), "old report\r\n") << c.what;
    EXPECT_FALSE(drive.Bbs()) << c.what;
  }
}

}  // namespace
}  // namespace taly

namespace taly {
namespace {

// The four-argument overload runs the basic tokens first, then area, description, share and last
// day. Row tokens and header tokens are separate sets, and each function leaves the other's tokens
// as they stand.
TEST(ExpandTemplate, HistoryTokensOfLinesHeadersAndFooters) {
  ReportEntry entry;
  entry.displayName = "FOO.ZIP";
  entry.downloads = 3;
  entry.area = "Utils";
  entry.description = "Foo, a small utility";
  entry.lastDownload = *ParseDay("2026-12-21");
  // 3 of these 24 downloads make the 12.5% expected for @SHARE@.
  const ReportSummary summary{.downloads = 24, .files = 5, .firstDay = *ParseDay("2026-12-01")};
  struct Case {
    const char* lineTemplate;
    std::string expected;
  } cases[] = {
      {"@RANK@. @NAME@ @DLS@ @SHARE@", "  2. FOO.ZIP         3 12.5%"},
      {"@AREA@: @DESC@ (@LAST@)", "Utils: Foo, a small utility (2026-12-21)"},
      {"@TOTAL@ @FILES@ @FIRST@", "@TOTAL@ @FILES@ @FIRST@"},  // header tokens only in headers
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandTemplate(c.lineTemplate, entry, 2, summary), c.expected);
  // An empty summary has a total of 0, which must give "0.0%" rather than a division by zero; a
  // missing last day gives "n/a".
  EXPECT_EQ(ExpandTemplate("@SHARE@ @LAST@", ReportEntry{}, 1, ReportSummary{}), "0.0% n/a");
  EXPECT_EQ(ExpandSummary("@TOTAL@ downloads of @FILES@ files since @FIRST@", summary),
            "24 downloads of 5 files since 2026-12-01");
  EXPECT_EQ(ExpandSummary("since @FIRST@ @DLS@", ReportSummary{}), "since n/a @DLS@");
}

}  // namespace
}  // namespace taly
