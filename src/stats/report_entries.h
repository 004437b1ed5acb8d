// The rows of the Top Files report: the stat file read by the report itself,
// each listed file looked at for its date and size, and the excluded names dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "stats/report_entry.h"
#include "stats/top_files_report.h"

namespace taly {

// The name without drive and directory, upper-cased: "c:\files\foo.zip" gives "FOO.ZIP".
std::string DisplayName(std::string_view statName);

// Reads the stat file of settings.Statistics (denying others access while it is
// read) and appends one row per entry that is kept, in file order. Gives
// kReportWritten, kReportOldVersion, kReportStatUnopenable or kReportStatDamaged
// (nothing is appended then).
ReportResult LoadReportEntries(const Settings& settings, const RunFlags& flags, std::vector<ReportEntry>& rows);

// Fills the row's date and size from the listed file of that statistics name;
// false when it cannot be opened.
bool LookUpListedFile(const std::string& statName, ReportEntry& row);

// Puts the rows in rank order: most downloads first, equal ones by name, equal
// names in the order they came.
void RankReportEntries(std::vector<ReportEntry>& rows);

}  // namespace taly
