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

// Writes the page of the first Top rows (in rank order) to settings.HtmlOut
// through a temporary file beside it, dated by the clock; false when it cannot be
// written, the old page then stays.
bool WriteHtmlReport(const Settings& settings, const std::vector<ReportEntry>& rows);

}  // namespace taly
