// The Top Files report as one self-contained HTML5 page (HtmlOut): the title, the
// date of the report, the table of the ranked files and a bar chart of their
// downloads, with no script, font or other file to fetch, for phones, desktops
// and paper alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "platform/clock.h"
#include "stats/report_entry.h"

namespace taly {

// The page, in UTF-8, for the entries in rank order; the names are code page 437
// bytes and the title is typed text (UTF-8 or code page 437, as HtmlTypedText
// tells), converted and escaped here. A date is shown as
// "1996-02-02", a size under 1 KB in bytes ("512 bytes"), any other in whole
// kilobytes ("1234 KB"); a missing one as "n/a".
std::string HtmlReportPage(std::string_view title, const platform::LocalTime& madeAt,
                           const std::vector<ReportEntry>& ranked);

// One period of a page made from the download history: its heading, what it
// adds up to and its ranked rows (each with its trend of the last 30 days).
struct HtmlPeriod {
  std::string heading;  // "All time", "Last 30 days"
  ReportSummary summary;
  std::vector<ReportEntry> rows;
};

// The page for the periods of a history: for each, its totals and first day
// counted, the table (rank, name, area, description, downloads, share, last
// download, size, the trend of the last 30 days) and the bar chart. Areas and
// descriptions are code page 437 bytes like the names.
std::string HtmlHistoryPage(std::string_view title, const platform::LocalTime& madeAt,
                            const std::vector<HtmlPeriod>& periods);

// Writes the history page of the periods (each cut to its first Top rows) to
// settings.HtmlOut as WriteHtmlReport does.
bool WriteHtmlHistoryReport(const Settings& settings, const std::vector<HtmlPeriod>& periods);

// Writes the page of the first Top rows (in rank order) to settings.HtmlOut
// through a temporary file beside it, dated by the clock; false when it cannot be
// written, the old page then stays.
bool WriteHtmlReport(const Settings& settings, const std::vector<ReportEntry>& rows);

}  // namespace taly
