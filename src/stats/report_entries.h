// The rows of the Top Files report: the stat file read by the report itself,
// each listed file looked at for its date and size, and the excluded names dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "lists/string_list.h"
#include "platform/clock.h"
#include "stats/top_files_report.h"

namespace taly {

// A time as 24 characters and a line feed: "Fri Feb  2 12:00:00 1996\n".
std::string DateText(const platform::LocalTime& time);

// A size in whole kilobytes, rounded down, followed by "K": 1536 bytes give "1K".
std::string SizeText(std::uint64_t bytes);

// The name without drive and directory, upper-cased: "c:\files\foo.zip" gives "FOO.ZIP".
std::string DisplayName(std::string_view statName);

// Reads the stat file of settings.Statistics (denying others access while it is
// read) and appends one element per entry that is kept, in file order: text the
// display name, extras the count text ("%05u"), the date text and the size text.
// Gives kReportWritten, kReportOldVersion, kReportStatUnopenable or
// kReportStatDamaged (nothing is appended then).
ReportResult LoadReportEntries(const Settings& settings, const RunFlags& flags, StringList& entries);

}  // namespace taly
