// The Top Files report: the stat file turned into a ranked text output and a BBS
// output with page headers and footers, made from line templates.
#pragma once

#include <cstdint>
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
  kReportHistoryDamaged = 8,  // the download history has a line it cannot read: nothing was written
  kReportPeriodOutFailed = 9,  // an output of the Recent or Month report cannot be written
};

// Where the report finds the description of a file's entry in its list (the
// report run looks in the area configuration and the lists).
class DescriptionLookup {
 public:
  virtual ~DescriptionLookup() = default;
  // The description of the file the statistics name so, or empty.
  virtual std::string DescriptionOf(const std::string& statName) = 0;
};

// Writes the report. Progress lines go to standard error.
// A page break comes before every rank that is a multiple of PageLength (of its
// size when it is negative); a PageLength of 0 means one page.
// The HTML page (HtmlOut) comes last, after the text and BBS outputs are in place.
// With a History, the all-time ranking comes from the history's totals, and the
// Recent and Month reports (their outputs, when named) follow; descriptions
// (null: none) gives the rows shown their descriptions. On kReportPeriodOutFailed,
// failedOutput (when not null) names the output that could not be written.
ReportResult RunTopFilesReport(const Settings& settings, const RunFlags& flags,
                               DescriptionLookup* descriptions = nullptr, std::string* failedOutput = nullptr);

// The template with @RANK@, @NAME@, @DLS@, @DATE@ and @SIZE@ replaced, in that
// order: the rank right-aligned in 3 columns, the name left-aligned in 12, the
// downloads right-aligned in 4, the date as "Feb/02/96", the size in whole
// kilobytes as "1K" right-aligned in 6; a missing date or size is "n/a".
std::string ExpandTemplate(std::string_view lineTemplate, const ReportEntry& entry, int rank);

// The part of total that count is, as "12.5%" ("0.0%" of a total of 0): the
// @SHARE@ of the outputs and the share on the HTML page.
std::string ShareText(std::uint64_t count, std::uint64_t total);

// ExpandTemplate, then @AREA@ (the area), @DESC@ (the description), @SHARE@ (the
// entry's share of the summary's downloads, "12.5%") and @LAST@ (the day of its
// last download, "2026-12-21"; "n/a" when unknown).
std::string ExpandTemplate(std::string_view lineTemplate, const ReportEntry& entry, int rank,
                           const ReportSummary& summary);

// A header or footer line with @TOTAL@ (the downloads), @FILES@ (the number of
// files) and @FIRST@ (the first day counted, "2026-12-01"; "n/a" when unknown) replaced.
std::string ExpandSummary(std::string_view line, const ReportSummary& summary);

}  // namespace taly
