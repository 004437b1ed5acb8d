// The HTML report: escaping of the BBS's text, the page's parts for a few ranked
// entries, and the page as the report run writes it beside the text output,
// including every failing step of its replacement.
#include "stats/html_report.h"

#include <gtest/gtest.h>

#include "fixtures/stat_file.h"
#include "platform/fault_injection.h"
#include "stats/html_text.h"
#include "stats/top_files_report.h"
#include "support/test_files.h"

namespace taly {
namespace {

using testing::ReadHostFile;
using testing::TempDriveC;
using testing::WriteHostFile;

// Continues after the end of each match, so overlapping ones are not counted. The part must not be
// empty, or the search would never move on.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The text between the first open and the next close, or "<none>".
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  std::size_t start = text.find(open);
  if (start == std::string::npos) return "<none>";
  start += open.size();
  // Without a close, find gives npos and substr stops at the end of the text, so the rest of it is
  // returned.
  return text.substr(start, text.find(close, start) - start);
}

TEST(HtmlText, EscapesMarkupAndConvertsCodePage437) {
  // The string with a NUL inside needs its length of 12 given, or it would end after the first
  // letter. NUL, escape and delete become U+FFFD, while tab, carriage return and line feed pass
  // unchanged. Literals are split where a letter such as b follows a hex escape, which would
  // otherwise swallow it as another digit.
  struct Case {
    std::string cp437;
    std::string html;
  } cases[] = {
      {"<B&C>.ZIP", "&lt;B&amp;C&gt;.ZIP"},
      {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
      {"&amp;", "&amp;amp;"},  // already escaped text is escaped again: it is a name, not markup
      {"M\x84RCHEN.ZIP", "M\xc3\xa4RCHEN.ZIP"},
      {"\xfe\xff\xc4", "\xe2\x96\xa0\xc2\xa0\xe2\x94\x80"},
      {std::string("a\0b\x1b[1m\x7f\tc\r\n", 12), "a\xef\xbf\xbd" "b\xef\xbf\xbd[1m\xef\xbf\xbd\tc\r\n"},
      {"PLAIN.TXT", "PLAIN.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlText(c.cp437), c.html) << c.cp437;
}

// A title typed in a UTF-8 editor is taken as UTF-8; one that is not valid
// UTF-8 (or is plain ASCII) is code page 437, as the BBS's own text is.
TEST(HtmlTypedText, ValidUtf8WithHighBytesIsUtf8AndAnythingElseCodePage437) {
  // The choice is made for the title as a whole: in the case of valid UTF-8 followed by a stray
  // byte, the valid pair is read as two code page 437 characters too, giving three after the M.
  struct Case {
    std::string typed;
    std::string html;
  } cases[] = {
      {"K\xc3\xa4se & <Brot>", "K\xc3\xa4se &amp; &lt;Brot&gt;"},
      {"\xe2\x96\xa0 Top \xf0\x9f\x93\x81", "\xe2\x96\xa0 Top \xf0\x9f\x93\x81"},  // three and four bytes
      {"a\xc2\x85" "b\x1b", "a\xef\xbf\xbd" "b\xef\xbf\xbd"},               // C1 and C0 controls
      {"K\x84se", "K\xc3\xa4se"},                                           // code page 437
      {"M\xc3\xa4\x84", "M\xe2\x94\x9c\xc3\xb1\xc3\xa4"},                     // UTF-8 and then no UTF-8
      {"\xc0\xaf", "\xe2\x94\x94\xc2\xbb"},                                   // overlong "/"
      {"\xed\xa0\x80", "\xcf\x86\xc3\xa1\xc3\x87"},                           // a surrogate
      {"\xf4\x90\x80\x80", "\xe2\x8c\xa0\xc3\x89\xc3\x87\xc3\x87"},             // above U+10FFFF
      {"Ende \xc3", "Ende \xe2\x94\x9c"},                                  // cut short
      {"Top downloads", "Top downloads"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlTypedText(c.typed), c.html) << c.typed;
}

// The fields run from year to second and then the weekday. The page shows nothing finer than the
// minute, so the 30 seconds must not turn up in it.
const platform::LocalTime kMayDay{2024, 5, 1, 4, 15, 30, 3};
const platform::LocalTime kFeb2nd{1996, 2, 2, 12, 0, 0, 5};

// A row without a date or size leaves them unset, which the page shows as "n/a".
ReportEntry Row(std::string name, std::uint32_t downloads, std::optional<platform::LocalTime> date = std::nullopt,
                std::optional<std::uint64_t> size = std::nullopt) {
  return {.displayName = std::move(name), .downloads = downloads, .date = date, .size = size};
}

TEST(HtmlReportPage, TitleDateTableAndChartOfTheRankedEntries) {
  // Downloads of 42, 21 and 0 make the bars the full span, half of it and nothing. The names bring
  // markup characters and a code page 437 letter into table, chart and description.
  std::vector<ReportEntry> ranked = {Row("A<B&C.ZIP", 42, kFeb2nd, 1024),
                                     Row("\x8eRGER.ARJ", 21, platform::LocalTime{2022, 12, 31, 23, 59, 59, 6}, 1264639),
                                     Row("GONE.ZIP", 0)};
  std::string page = HtmlReportPage("Die Top \x84<i>", kMayDay, ranked);
  // rfind from position 0 can match only at the very start, so nothing may stand before the
  // doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<meta name=\"viewport\""), std::string::npos);
  // The title is escaped once and used twice, so both places are checked.
  EXPECT_EQ(Between(page, "<title>", "</title>"), "Die Top \xc3\xa4&lt;i&gt;");
  EXPECT_EQ(Between(page, "<h1>", "</h1>"), "Die Top \xc3\xa4&lt;i&gt;");
  EXPECT_EQ(Between(page, "<p class=\"made\">", "</p>"),
            "Report of <time datetime=\"2024-05-01T04:15\">1 May 2024, 04:15</time>");

  std::string body = Between(page, "<tbody>\n", "</tbody>");
  // Comparing the whole table body also fixes the order of the cells. 1264639 / 1024 is 1234.99,
  // shown rounded down as 1234 KB.
  EXPECT_EQ(body,
            "<tr><td class=\"num\">1</td><td class=\"name\">A&lt;B&amp;C.ZIP</td><td class=\"num\">42</td>"
            "<td><time datetime=\"1996-02-02\">1996-02-02</time></td><td class=\"num\">1 KB</td></tr>\n"
            "<tr><td class=\"num\">2</td><td class=\"name\">\xc3\x84RGER.ARJ</td><td class=\"num\">21</td>"
            "<td><time datetime=\"2022-12-31\">2022-12-31</time></td><td class=\"num\">1234 KB</td></tr>\n"
            "<tr><td class=\"num\">3</td><td class=\"name\">GONE.ZIP</td><td class=\"num\">0</td>"
            "<td>n/a</td><td class=\"num\">n/a</td></tr>\n");

  // Only what lies within the svg element is searched, so matches in the table or the style sheet
  // cannot satisfy the checks on the chart.
  std::string chart = Between(page, "<svg", "</svg>");
  EXPECT_EQ(Count(chart, "<rect class=\"bar\""), 3u);
  EXPECT_NE(chart.find("width=\"60.00%\""), std::string::npos) << chart;  // the greatest: the whole span
  EXPECT_NE(chart.find("width=\"30.00%\""), std::string::npos) << chart;  // half of it
  EXPECT_NE(chart.find("width=\"0.00%\""), std::string::npos) << chart;   // no downloads, no bar
  EXPECT_NE(chart.find(">A&lt;B&amp;C.ZIP</text>"), std::string::npos) << chart;
  EXPECT_NE(chart.find("role=\"img\""), std::string::npos);
  // The ids have no suffix here, as this page has one chart. A count of 0 takes the plural.
  EXPECT_EQ(Between(chart, "<desc id=\"chart-desc\">", "</desc>"),
            "1. A&lt;B&amp;C.ZIP: 42 downloads; 2. \xc3\x84RGER.ARJ: 21 downloads; 3. GONE.ZIP: 0 downloads.");

  // Self-contained: nothing that a browser would fetch or run (nor may it), no raw markup of a name.
  for (const char* outside : {"<script", "<link", "src=", "href=", "url(", "@import", "://", "<B&", "<i>"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_NE(page.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""), std::string::npos);
}

TEST(HtmlReportPage, SizesUnder1KbInBytesOthersInWholeKilobytes) {
  // The cases sit on both sides of the limit of 1024. 5 << 32 bytes are 20971520 KB and need more
  // than 32 bits, and a size of 0 must not be mistaken for a missing one.
  struct Case {
    std::optional<std::uint64_t> size;
    std::string cell;
  } cases[] = {{0, "0 bytes"},        {1, "1 byte"},           {512, "512 bytes"},
               {1023, "1023 bytes"},  {1024, "1 KB"},          {2047, "1 KB"},
               {5ull << 32, "20971520 KB"}, {std::nullopt, "n/a"}};
  for (const Case& c : cases) {
    std::string page = HtmlReportPage("T", kMayDay, {Row("A.ZIP", 1, kFeb2nd, c.size)});
    // With a single dated row, the first time element followed by a number cell is the one in
    // front of the size; the report's own date is followed by the end of its paragraph.
    EXPECT_EQ(Between(page, "</time></td><td class=\"num\">", "</td></tr>"), c.cell) << c.cell;
  }
}

TEST(HtmlReportPage, EdgesOfTheChart) {
  // All totals 0: no division by zero; a name longer than the chart's column is cut there.
  std::string longName(40, 'L');
  std::string page = HtmlReportPage("T", kMayDay, {Row("A.ZIP", 0), Row(longName, 0)});
  std::string chart = Between(page, "<svg", "</svg>");
  EXPECT_EQ(Count(chart, "width=\"0.00%\""), 2u) << chart;
  EXPECT_EQ(chart.find("nan"), std::string::npos);
  // The drawn label keeps 13 of the 40 letters and adds the ellipsis.
  EXPECT_NE(chart.find(">" + std::string(13, 'L') + "\xe2\x80\xa6</text>"), std::string::npos) << chart;
  EXPECT_NE(page.find("<td class=\"name\">" + longName + "</td>"), std::string::npos);  // whole in the table
  // 1 download of 65535: still a visible sliver, the number beside the bar rather than on it.
  page = HtmlReportPage("T", kMayDay, {Row("BIG.ZIP", 65535), Row("ONE.ZIP", 1)});
  // 60 * 1 / 65535 is about 0.0009 percent, raised to the least length of 0.5.
  EXPECT_NE(page.find("width=\"0.50%\""), std::string::npos);
  // The longest bar ends at 36 + 60 = 96 percent and has its number inside.
  EXPECT_NE(page.find("<text class=\"value inside\" x=\"96.00%\""), std::string::npos) << page;
  // The short bar ends at 36 + 0.5 = 36.5 percent, with its number 6 pixels beyond.
  EXPECT_NE(page.find("<text class=\"value\" x=\"36.50%\" dx=\"6\""), std::string::npos) << page;
  // The singular, followed by the full stop that ends the description.
  EXPECT_NE(page.find("1 download."), std::string::npos);
  // Nothing counted yet: a sentence instead of an empty table and chart.
  page = HtmlReportPage("T", kMayDay, {});
  EXPECT_NE(page.find("No downloads have been counted yet."), std::string::npos);
  EXPECT_EQ(page.find("<table"), std::string::npos);
  EXPECT_EQ(page.find("<svg"), std::string::npos);
}

// A drive c: with a stat file of four files, three of them present.
struct HtmlDrive {
  // The temporary drive must exist before the constructor's body writes to it, and members are
  // built first.
  TempDriveC dir;
  HtmlDrive() {
    // gone.zip is counted here but never created below, so it tells whether the check for existing
    // files works.
    testing::WriteStatFixture(dir / "taly.dat", {{"c:\\files\\foo.zip", 42, 1},
                                                 {"c:\\files\\bar.zip", 7, 2},
                                                 {"c:\\files\\pic.gif", 100, 3},
                                                 {"c:\\files\\gone.zip", 3, 4},
                                                 {"c:\\files\\tiny.zip", 1, 5}});
    // One byte in each file makes the size cells read "1 byte".
    for (const char* name : {"foo.zip", "bar.zip", "pic.gif", "tiny.zip"}) WriteHostFile(dir / (std::string("files/") + name), "x");
    // The page's directory is made in advance; a case below names one that is missing to make the
    // writing fail.
    testing::MakeHostDirs(dir / "www");
  }
  std::optional<std::string> Page() const { return ReadHostFile(dir / "www/top.html"); }
};

// By downloads alone the first three would be pic.gif, foo.zip and bar.zip. The pattern drops
// pic.gif and the check for existing files drops gone.zip, so a Top of 3 must be filled from what
// remains, down to tiny.zip with its single download.
Settings HtmlSettings() {
  Settings s;
  s.Statistics = "c:\\taly.dat";
  s.TextOut = "c:\\top.txt";
  s.TextLine = "@NAME@";
  s.HtmlOut = "c:\\www\\top.html";
  s.HtmlTitle = "Top of \x8e";
  s.Top = 3;
  s.ShowOnlyIfExists = true;
  s.ExcludeFromList.Append("*.GIF");
  return s;
}

// Collects the names in the order of the table and in their escaped form. Each round cuts the page
// at the cell found, because Between looks only for the first match.
std::vector<std::string> NamesOf(const std::string& page) {
  std::vector<std::string> names;
  for (std::size_t at = page.find("<td class=\"name\">"); at != std::string::npos;
       at = page.find("<td class=\"name\">", at + 1))
    names.push_back(Between(page.substr(at), "<td class=\"name\">", "</td>"));
  return names;
}

TEST(HtmlReport, TheSameEntriesAsTheTextOutput) {
  HtmlDrive drive;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(RunTopFilesReport(HtmlSettings(), RunFlags{}), kReportWritten);
  ::testing::internal::GetCapturedStderr();
  // The names are padded to 12 characters in the text output but not in the page.
  EXPECT_EQ(ReadHostFile(drive.dir / "top.txt"), "FOO.ZIP     \r\nBAR.ZIP     \r\nTINY.ZIP    \r\n");
  std::string page = drive.Page().value_or("");
  EXPECT_EQ(NamesOf(page), (std::vector<std::string>{"FOO.ZIP", "BAR.ZIP", "TINY.ZIP"}));
  EXPECT_EQ(Count(page, "<rect class=\"bar\""), 3u);
  EXPECT_EQ(Between(page, "<title>", "</title>"), "Top of \xc3\x84");
  EXPECT_EQ(Count(page, "<td class=\"num\">1 byte</td>"), 3u);  // each listed file holds one byte

  Settings alone = HtmlSettings();  // the page without any other output
  alone.TextOut.reset();
  // More than there are files, so the number of rows depends on the filters alone.
  alone.Top = 25;
  ::testing::internal::CaptureStderr();
  // With the second flag set gone.zip is listed although ShowOnlyIfExists is still on; pic.gif
  // stays excluded.
  ASSERT_EQ(RunTopFilesReport(alone, RunFlags{false, true}), kReportWritten);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(NamesOf(drive.Page().value_or("")), (std::vector<std::string>{"FOO.ZIP", "BAR.ZIP", "GONE.ZIP", "TINY.ZIP"}));
}

TEST(HtmlReport, APageThatCannotBeWrittenKeepsTheOldOne) {
  {
    HtmlDrive drive;
    Settings s = HtmlSettings();
    // This directory was never created, so the page fails while the text output, which goes
    // elsewhere, succeeds.
    s.HtmlOut = "c:\\nodir\\top.html";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunTopFilesReport(s, RunFlags{}), kReportHtmlOutFailed);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ReadHostFile(drive.dir / "top.txt"));  // the text output is in place all the same
  }
  using platform::FaultPoint;
  // Goes through the steps of a replacement one at a time, with a fresh drive and an old page for
  // each try.
  for (FaultPoint point : {FaultPoint::Create, FaultPoint::Write, FaultPoint::Flush, FaultPoint::Rename}) {
    int pageFailures = 0;
    // The text output and the page are both written in a run, so the number n decides which of
    // them meets the fault, or whether neither does. That is why three results are accepted below.
    for (int n = 1; n <= 4; ++n) {
      HtmlDrive drive;
      WriteHostFile(drive.dir / "www/top.html", "old page");
      platform::FailNth(point, n);
      ::testing::internal::CaptureStderr();
      int result = RunTopFilesReport(HtmlSettings(), RunFlags{});
      ::testing::internal::GetCapturedStderr();
      // A run may end before its nth step comes up, so a fault left over is cleared before it can
      // reach the next round.
      platform::ClearFaults();
      std::string what = "point " + std::to_string(static_cast<int>(point)) + " n " + std::to_string(n);
      ASSERT_TRUE(result == kReportWritten || result == kReportTextOutFailed || result == kReportHtmlOutFailed)
          << what << " result " << result;
      // The comparison adds 1 when it holds, else 0.
      pageFailures += result == kReportHtmlOutFailed;
      std::string page = drive.Page().value_or("<missing>");
      if (result == kReportWritten) {
        EXPECT_EQ(NamesOf(page).size(), 3u) << what;
      } else {
        // The old page must also survive when it was the text output that failed.
        EXPECT_EQ(page, "old page") << what;
      }
      // No temporary file may be left beside the page, whether the run succeeded or not.
      EXPECT_EQ(testing::HostNamesOtherThan(drive.dir / "www", {"top.html"}), std::vector<std::string>()) << what;
    }
    // Keeps the loop from passing without proof: if no n had hit the page at this point, the
    // checks above would not have tested its replacement.
    EXPECT_GT(pageFailures, 0) << "no failure of the page at point " << static_cast<int>(point);
  }
}

}  // namespace
}  // namespace taly

namespace taly {
namespace {

// A page of three periods made from a small model of a history.
TEST(HtmlHistoryPage, EachPeriodHasItsTotalsTableTrendsAndChart) {
  // One entry is used in two periods, so what it adds to the page is expected twice.
  ReportEntry foo;
  foo.displayName = "FOO.ZIP";
  foo.downloads = 3;
  foo.size = 2048;
  foo.area = "Utils & <Tools>";
  foo.description = "Foo, \"the\" tool";
  foo.lastDownload = *ParseDay("2026-12-21");
  // The trend runs from the oldest day to the newest: index 29 is the last day with 2 downloads,
  // index 28 the day before with 1.
  foo.trend = std::vector<std::uint32_t>(30, 0);
  foo.trend[29] = 2;
  foo.trend[28] = 1;
  // The first summary counts 4 downloads of 2 files though only one row is given, as if the other
  // had been cut. Totals must follow the summary, and the share is 3 of 4, or 75.0%; in the second
  // period it is 3 of 3.
  const std::vector<HtmlPeriod> periods = {
      {"All time", ReportSummary{.downloads = 4, .files = 2, .firstDay = *ParseDay("2026-01-02")}, {foo}},
      {"Last 30 days", ReportSummary{.downloads = 3, .files = 1, .firstDay = *ParseDay("2026-12-20")}, {foo}},
      {"Last 7 days", ReportSummary{}, {}},
  };
  const std::string page = HtmlHistoryPage("Top", platform::LocalTime{2026, 12, 25, 10, 0, 0, 5}, periods);
  // The empty period counts too: it keeps its section.
  EXPECT_EQ(Count(page, "<section aria-labelledby=\"period-"), 3u);
  EXPECT_EQ(Count(page, "<h2 id=\"period-1\">Last 30 days</h2>"), 1u);
  EXPECT_NE(page.find("<strong>4</strong> downloads of <strong>2</strong> files, counted since <time "
                      "datetime=\"2026-01-02\">2026-01-02</time>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>Utils &amp; &lt;Tools&gt;</td><td class=\"desc\">Foo, &quot;the&quot; tool</td>"
                      "<td class=\"num\">3</td><td class=\"num\">75.0%</td><td><time datetime=\"2026-12-21\">"
                      "2026-12-21</time></td><td class=\"num\">2 KB</td>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td class=\"num\">100.0%</td>"), std::string::npos);
  // The label's total is 1 + 2 = 3 and its number of days is the length of the trend.
  EXPECT_EQ(Count(page, "aria-label=\"Last 30 days: 3 downloads, at most 2 a day\""), 2u);
  // Two days with downloads in each of two trends make 4 bars; the 28 days at zero draw nothing.
  EXPECT_EQ(Count(page, "<rect class=\"day\""), 4u);
  // One bar for each of the two periods with rows, and no chart for the empty one.
  EXPECT_EQ(Count(page, "<rect class=\"bar\""), 2u);
  // Ids must be unique on a page, so each chart's carry the index of its period.
  EXPECT_EQ(Count(page, "id=\"chart-title-0\""), 1u);
  EXPECT_EQ(Count(page, "id=\"chart-title-1\""), 1u);
  EXPECT_NE(page.find("<strong>0</strong> downloads of <strong>0</strong> files, counted since n/a</p>\n"
                      "<p class=\"empty\">No downloads in this period.</p>"),
            std::string::npos);
  EXPECT_EQ(Count(page, "<script"), 0u);
}

}  // namespace
}  // namespace taly
