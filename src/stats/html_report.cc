// The markup and the style sheet of the HTML report, and writing it in place whole.
#include "stats/html_report.h"

#include <algorithm>

#include "lists/text_format.h"
#include "platform/replacement_file.h"
#include "stats/html_bar_chart.h"
#include "stats/html_text.h"
#include "stats/top_files_report.h"

namespace taly {
namespace {

// Indexed by the month less one.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Colours as custom properties, so that the dark scheme and print only swap them.
const char kStyle[] = R"(<style>
:root{color-scheme:light dark;--ink:#1d232a;--muted:#59636e;--paper:#fff;--band:#f3f6f9;--rule:#d5dbe1;
--bar:#2d6ea3;--on-bar:#fff}
@media (prefers-color-scheme:dark){:root{--ink:#e4e9ee;--muted:#9aa5b1;--paper:#111418;--band:#1a1f25;
--rule:#2e353d;--bar:#5ea3da;--on-bar:#0b0e11}}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0;background:var(--paper);color:var(--ink);
font:16px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif}
main{max-width:48rem;margin:0 auto;padding:1.5rem 1rem 2.5rem}
h1{font-size:1.8rem;line-height:1.2;margin:0 0 .3rem}
h2{font-size:1.15rem;margin:2rem 0 .6rem}
.made{color:var(--muted);margin:0}
.table-wrap{overflow-x:auto}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
th,td{padding:.45rem .6rem;text-align:left;border-bottom:1px solid var(--rule);white-space:nowrap}
thead th{font-size:.8rem;letter-spacing:.05em;text-transform:uppercase;color:var(--muted);white-space:normal;
hyphens:manual;border-bottom:2px solid var(--rule);vertical-align:bottom}
tbody tr:nth-child(even){background:var(--band)}
.num{text-align:right}
td.name{font-family:ui-monospace,"SF Mono",Menlo,Consolas,"Liberation Mono",monospace;white-space:normal;
overflow-wrap:anywhere;min-width:12.5ch}
figure{margin:0}
svg.chart{display:block;font-size:13px;font-variant-numeric:tabular-nums}
.chart .label{fill:var(--ink);font-family:ui-monospace,"SF Mono",Menlo,Consolas,"Liberation Mono",monospace}
.chart .bar{fill:var(--bar)}
.chart .value{fill:var(--ink);font-weight:600}
.chart .value.inside{fill:var(--on-bar)}
.empty{color:var(--muted)}
.totals{margin:.2rem 0 .8rem}
time{white-space:nowrap}
td.desc{white-space:normal;min-width:12ch}
svg.trend{display:block}
.trend .day{fill:var(--bar)}
footer{margin-top:2.5rem;color:var(--muted);font-size:.85rem}
@media (max-width:30rem){main{padding:1rem .75rem 2rem}h1{font-size:1.5rem}table{font-size:.875rem}
th,td{padding:.4rem .25rem}thead th{font-size:.7rem;letter-spacing:0}}
@media print{:root{--ink:#000;--muted:#333;--paper:#fff;--band:#eee;--rule:#999;--bar:#444;--on-bar:#fff}
main{max-width:none;padding:0}thead{display:table-header-group}tr,figure{break-inside:avoid}
.table-wrap{overflow:visible}}
</style>
)";

// The same ISO text serves as the machine-readable datetime and as what the reader sees; the time
// of day is dropped.
std::string DateCell(const ReportEntry& entry) {
  if (!entry.date) return "<td>n/a</td>";
  const platform::LocalTime& t = *entry.date;
  std::string iso = Format("%04d-%02d-%02d", t.year, t.month, t.day);
  return "<td><time datetime=\"" + iso + "\">" + iso + "</time></td>";
}

// Under 1 KB in bytes ("512 bytes", "1 byte"), else in whole kilobytes ("1234 KB").
std::string SizeCell(const ReportEntry& entry) {
  std::string size = "n/a";
  // Tests first that a size is there, so an empty file shows "0 bytes" and only a missing size
  // keeps "n/a".
  if (entry.size && *entry.size < 1024) {
    size = std::to_string(*entry.size) + (*entry.size == 1 ? " byte" : " bytes");
  } else if (entry.size) {
    // The division rounds down: 2047 bytes show as 1 KB and 1264639 as 1234 KB.
    size = std::to_string(*entry.size / 1024) + " KB";
  }
  return "<td class=\"num\">" + size + "</td>";
}

// The cells must stay in the order of the headings in Table. The name is joined on outside Format,
// so a percent sign in it is not read as a conversion.
std::string TableRow(const ReportEntry& entry, std::size_t rank) {
  return Format("<tr><td class=\"num\">%zu</td><td class=\"name\">", rank) + HtmlText(entry.displayName) +
         Format("</td><td class=\"num\">%u</td>", static_cast<unsigned>(entry.downloads)) + DateCell(entry) + SizeCell(entry) + "</tr>\n";
}

// The soft hyphen in the heading marks the one place where a narrow column may break the word; the
// style sheet's hyphens:manual allows no other. The id files-heading is fixed, so a page can hold
// this section once.
std::string Table(const std::vector<ReportEntry>& ranked) {
  std::string table =
      "<section aria-labelledby=\"files-heading\">\n<h2 id=\"files-heading\">Files</h2>\n<div class=\"table-wrap\">\n"
      "<table>\n<thead><tr><th scope=\"col\" class=\"num\">Rank</th><th scope=\"col\">File</th>"
      "<th scope=\"col\" class=\"num\">Down&shy;loads</th><th scope=\"col\">Date</th>"
      "<th scope=\"col\" class=\"num\">Size</th></tr></thead>\n<tbody>\n";
  // Ranks come from the position alone, so the entries must arrive already sorted.
  for (std::size_t i = 0; i < ranked.size(); ++i) table += TableRow(ranked[i], i + 1);
  return table + "</tbody>\n</table>\n</div>\n</section>\n";
}

// The names go in as raw code page 437 bytes because SvgBarChart escapes them; escaping here as
// well would show "&amp;amp;" for an ampersand. This chart has ids without a suffix, which suits a
// page with a single chart.
std::string Chart(const std::vector<ReportEntry>& ranked) {
  std::vector<ChartBar> bars;
  for (const ReportEntry& entry : ranked) bars.push_back({.label = entry.displayName, .value = entry.downloads});
  return "<section aria-labelledby=\"chart-heading\">\n<h2 id=\"chart-heading\">Downloads</h2>\n<figure>\n" +
         SvgBarChart(bars, "Downloads per file") + "\n</figure>\n</section>\n";
}

std::string MadeAt(const platform::LocalTime& t) {
  std::string iso = Format("%04d-%02d-%02dT%02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  // The double remainder wraps a month outside 1 to 12 instead of reading past the table: 5 gives
  // index 4, May; 0 gives (-1 + 12) % 12 = 11, December; 13 gives 0, January.
  std::string shown = Format("%d %s %d, %02d:%02d", t.day, kMonthNames[((t.month - 1) % 12 + 12) % 12], t.year,
                             t.hour, t.minute);
  return "<p class=\"made\">Report of <time datetime=\"" + iso + "\">" + shown + "</time></p>\n";
}

// The first top rows.
std::vector<ReportEntry> Ranked(const std::vector<ReportEntry>& rows, int top) {
  // A negative top is raised to 0 before the cast, since as an unsigned size it would become huge
  // and let every row through. With 5 rows, top 3 takes 3 and top 25 takes 5.
  std::size_t count = std::min(rows.size(), static_cast<std::size_t>(std::max(top, 0)));
  return std::vector<ReportEntry>(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count));
}

// The counterpart of DateCell for a day number, which has to go through FormatDay to become a
// date.
std::string DayCell(const std::optional<CivilDay>& day) {
  if (!day) return "<td>n/a</td>";
  std::string iso = FormatDay(*day);
  return "<td><time datetime=\"" + iso + "\">" + iso + "</time></td>";
}

// The total is that of the whole period, not of the rows shown, so the shares of a table cut to
// its first rows can add up to less than 100 percent.
std::string ShareCell(std::uint32_t downloads, std::uint64_t total) {
  return "<td class=\"num\">" + ShareText(downloads, total) + "</td>";
}

// Nine cells in the order of the nine headings in PeriodSection; a column added or moved in one
// must be changed in the other too. Name, area and description are escaped here, while the trend
// goes in as it is, being markup already.
std::string HistoryRow(const ReportEntry& entry, std::size_t rank, const ReportSummary& summary) {
  return Format("<tr><td class=\"num\">%zu</td><td class=\"name\">", rank) + HtmlText(entry.displayName) +
         "</td><td>" + HtmlText(entry.area) + "</td><td class=\"desc\">" + HtmlText(entry.description) +
         Format("</td><td class=\"num\">%u</td>", static_cast<unsigned>(entry.downloads)) +
         ShareCell(entry.downloads, summary.downloads) + DayCell(entry.lastDownload) + SizeCell(entry) + "<td>" +
         SvgTrend(entry.trend) + "</td></tr>\n";
}

// The figures come from the summary rather than from the rows, so they still count the files that
// the cut to Top leaves out.
std::string Totals(const ReportSummary& summary) {
  std::string since = "n/a";
  // A period without a first day keeps "n/a". Otherwise the finished time element is handed to
  // Format as an argument, not as part of its format.
  if (summary.firstDay) {
    std::string first = FormatDay(*summary.firstDay);
    since = "<time datetime=\"" + first + "\">" + first + "</time>";
  }
  return Format("<p class=\"totals\"><strong>%llu</strong> download%s of <strong>%zu</strong> file%s, "
                "counted since %s</p>\n",
                static_cast<unsigned long long>(summary.downloads), summary.downloads == 1 ? "" : "s",
                summary.files, summary.files == 1 ? "" : "s", since.c_str());
}

// The index, counted from 0, makes the ids unique on a page of several periods: period 1 gets
// period-1 for its heading, and chart-title-1 and chart-desc-1 for its chart.
std::string PeriodSection(const HtmlPeriod& period, std::size_t index) {
  std::string id = Format("period-%zu", index);
  std::string section = "<section aria-labelledby=\"" + id + "\">\n<h2 id=\"" + id + "\">" +
                        HtmlText(period.heading) + "</h2>\n" + Totals(period.summary);
  // An empty period keeps its heading and totals but gets a sentence in place of table and chart.
  // The section is closed here because the closing tag at the end is not reached.
  if (period.rows.empty()) return section + "<p class=\"empty\">No downloads in this period.</p>\n</section>\n";
  section +=
      "<div class=\"table-wrap\">\n<table>\n<thead><tr><th scope=\"col\" class=\"num\">Rank</th>"
      "<th scope=\"col\">File</th><th scope=\"col\">Area</th><th scope=\"col\">Description</th>"
      "<th scope=\"col\" class=\"num\">Down&shy;loads</th><th scope=\"col\" class=\"num\">Share</th>"
      "<th scope=\"col\">Last down&shy;load</th><th scope=\"col\" class=\"num\">Size</th>"
      "<th scope=\"col\">Last 30 days</th></tr></thead>\n<tbody>\n";
  for (std::size_t i = 0; i < period.rows.size(); ++i) section += HistoryRow(period.rows[i], i + 1, period.summary);
  section += "</tbody>\n</table>\n</div>\n";
  std::vector<ChartBar> bars;
  for (const ReportEntry& entry : period.rows) bars.push_back({.label = entry.displayName, .value = entry.downloads});
  // The heading goes in unescaped, since SvgBarChart escapes the whole title.
  section += "<figure>\n" + SvgBarChart(bars, "Downloads per file, " + period.heading, Format("-%zu", index)) +
             "\n</figure>\n";
  return section + "</section>\n";
}

// Takes a title that is already converted and escaped, and puts it both in the title element and
// in the heading. It leaves main, body and html open, so a page built on it must end by closing
// them, as both page functions do after their footer.
std::string PageHead(const std::string& shownTitle, const platform::LocalTime& madeAt) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         // The page may load and run nothing: its style sheet is its own.
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'\">\n"
         "<meta name=\"generator\" content=\"TALY\">\n<title>" +
         shownTitle + "</title>\n" + kStyle + "</head>\n<body>\n<main>\n<header>\n<h1>" + shownTitle + "</h1>\n" +
         MadeAt(madeAt) + "</header>\n";
}

}  // namespace

// Shows the rows of a period as they come: ranking and cutting them is up to the caller.
std::string HtmlHistoryPage(std::string_view title, const platform::LocalTime& madeAt,
                            const std::vector<HtmlPeriod>& periods) {
  // HtmlTypedText rather than HtmlText, as the title may be typed in UTF-8 while names are code
  // page 437.
  std::string page = PageHead(HtmlTypedText(title), madeAt);
  for (std::size_t i = 0; i < periods.size(); ++i) page += PeriodSection(periods[i], i);
  return page + "<footer>Made by TALY.</footer>\n</main>\n</body>\n</html>\n";
}

// Only the rows are cut to Top. The summary is copied whole, so totals and shares still refer to
// everything downloaded in the period.
bool WriteHtmlHistoryReport(const Settings& settings, const std::vector<HtmlPeriod>& periods) {
  std::vector<HtmlPeriod> cut;
  for (const HtmlPeriod& period : periods)
    cut.push_back(HtmlPeriod{period.heading, period.summary, Ranked(period.rows, settings.Top)});
  // The page is built completely in memory before the replacement file is begun.
  std::string page = HtmlHistoryPage(settings.HtmlTitle, platform::ToLocalTime(platform::Now()), cut);
  platform::ReplacementFile file;
  // The steps run in this order and stop at the first that fails, so Commit, which puts the new
  // page in place, is reached only after the whole page was written.
  return file.Begin(settings.HtmlOut.value_or(std::string())) && file.Write(page) && file.Commit();
}

std::string HtmlReportPage(std::string_view title, const platform::LocalTime& madeAt,
                           const std::vector<ReportEntry>& ranked) {
  std::string page = PageHead(HtmlTypedText(title), madeAt);
  // Without entries a sentence replaces table and chart, which would otherwise be a bare heading
  // row and an empty drawing.
  if (ranked.empty()) {
    page += "<p class=\"empty\">No downloads have been counted yet.</p>\n";
  } else {
    // Table and chart get the same list, so the nth bar belongs to the row of rank n.
    page += Table(ranked) + Chart(ranked);
  }
  return page + "<footer>Made by TALY.</footer>\n</main>\n</body>\n</html>\n";
}

// The rows must be in rank order already, since Ranked only takes them from the front. The clock
// is read once, for the date in the page's head.
bool WriteHtmlReport(const Settings& settings, const std::vector<ReportEntry>& rows) {
  std::string page = HtmlReportPage(settings.HtmlTitle, platform::ToLocalTime(platform::Now()),
                                    Ranked(rows, settings.Top));
  platform::ReplacementFile file;
  // Success needs all three steps; a failure before Commit leaves the page that was there.
  return file.Begin(settings.HtmlOut.value_or(std::string())) && file.Write(page) && file.Commit();
}

}  // namespace taly
