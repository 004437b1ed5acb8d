// The Top Files report: the stat file turned into a ranked text output and a BBS
// output with page headers and footers, made from line templates.
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "stats/report_entry.h"

namespace taly {

// What RunTopFilesReport did.
enum ReportResult : int {
  kReportWritten = 0,         // every output defined is in place
  kReportNoMemory = 1,
  kReportOldVersion = 2,      // the stat file is not version 7: nothing was written
  kReportStatUnopenable = 3,  // the stat file cannot be opened: nothing was written
  kReportBBSOutFailed = 4,    // the BBS output cannot be written (the old one stands)
  kReportTextOutFailed = 5,   // the text output cannot be written (the old one stands)
  kReportStatDamaged = 6,  // the stat file is damaged: nothing was written
  kReportHtmlOutFailed = 7,  // the HTML page cannot be written (the other outputs are)
};

// Writes the report. Progress lines go to standard error.
// A page break comes before every rank that is a multiple of PageLength (of its
// size when it is negative); a PageLength of 0 means one page.
// The HTML page (HtmlOut) comes last, after the text and BBS outputs are in place.
ReportResult RunTopFilesReport(const Settings& settings, const RunFlags& flags);

// The template with @RANK@, @NAME@, @DLS@, @DATE@ and @SIZE@ replaced, in that
// order: the rank right-aligned in 3 columns, the name left-aligned in 12, the
// downloads right-aligned in 4, the date as "Feb/02/96", the size in whole
// kilobytes as "1K" right-aligned in 6; a missing date or size is "n/a".
std::string ExpandTemplate(std::string_view lineTemplate, const ReportEntry& entry, int rank);

}  // namespace taly
