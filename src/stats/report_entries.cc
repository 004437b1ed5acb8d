// Reading the stat file for the report and turning its entries into report rows.
#include "stats/report_entries.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "lists/text_case.h"
#include "lists/wild_match.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "stats/stat_file_format.h"
#include "stats/top_files_report.h"

namespace taly {
namespace {

// The entries of a whole stat file, or the report result that stops the report.
ReportResult ReadEntries(const std::string& statPath, std::vector<StatEntry>& entries) {
  std::string bytes;
  if (platform::ReadWholeFile(statPath, platform::Share::DenyReadWrite, bytes) != platform::OpenResult::Ok)
    return kReportStatUnopenable;
  // The sink gets each entry as soon as it is decoded, so after damage the vector already holds
  // the entries before it; the caller must drop them unless the result is kReportWritten.
  StatDecodeOutcome outcome =
      DecodeStatFile(bytes, [&entries](int, StatEntry&& entry) { entries.push_back(std::move(entry)); });
  if (outcome.result == StatDecodeResult::kOtherVersion) return kReportOldVersion;
  if (outcome.result == StatDecodeResult::kDamaged) {
    // The result code has no room for details, so the place of the damage travels in the last
    // error.
    platform::SetLastError(EINVAL, "damaged stat file: " + outcome.damage);
    return kReportStatDamaged;
  }
  // Here this value only means that reading succeeded and the report can go on.
  return kReportWritten;
}

// Appends the row of one entry unless it is excluded or, with ShowOnlyIfExists, missing.
void AddRow(const Settings& settings, const RunFlags& flags, const StatEntry& entry, std::vector<ReportEntry>& rows) {
  ReportEntry row;
  row.displayName = DisplayName(entry.Name);
  row.downloads = entry.Total;
  // Patterns meet the bare upper-cased name, never the path, and an excluded file is dropped
  // before any lookup on disk.
  if (MatchesAnyPattern(settings.ExcludeFromList, row.displayName)) return;
  // A skipped lookup counts as found, so ShowOnlyIfExists drops nothing then, and date and size
  // stay absent. The lookup needs the full stored name, not the display name.
  bool found = flags.SkipFileLookup || LookUpListedFile(entry.Name, row);
  if (!found && settings.ShowOnlyIfExists) return;
  rows.push_back(std::move(row));
}

}  // namespace

bool LookUpListedFile(const std::string& statName, ReportEntry& row) {
  platform::FileInfo info;
  if (platform::QueryFile(statName, info) != platform::OpenResult::Ok) return false;
  row.date = platform::ToLocalTime(info.lastAccess);
  row.size = info.size;
  return true;
}

std::string DisplayName(std::string_view statName) {
  // The drive goes first because a name such as "c:foo.zip" has no separator to cut at; it gives
  // "FOO.ZIP".
  if (statName.size() >= 2 && statName[1] == ':') statName.remove_prefix(2);
  std::size_t separator = statName.find_last_of("\\/");
  if (separator != std::string_view::npos) statName.remove_prefix(separator + 1);
  return ToUpperAscii(statName);
}

ReportResult LoadReportEntries(const Settings& settings, const RunFlags& flags, std::vector<ReportEntry>& rows) {
  std::vector<StatEntry> entries;
  ReportResult result = ReadEntries(settings.Statistics.value_or(std::string()), entries);
  if (result != kReportWritten) return result;
  // Rows are built only after the whole file has decoded, so a failure leaves the caller's rows
  // untouched.
  for (const StatEntry& entry : entries) AddRow(settings, flags, entry, rows);
  return kReportWritten;
}

void RankReportEntries(std::vector<ReportEntry>& rows) {
  // Downloads of 5 for B, 9 for C and 5 for A rank as C, A, B. Same-named files from different
  // directories can tie fully, which is why the sort must be stable.
  std::stable_sort(rows.begin(), rows.end(), [](const ReportEntry& a, const ReportEntry& b) {
    if (a.downloads != b.downloads) return a.downloads > b.downloads;
    return a.displayName < b.displayName;
  });
}

}  // namespace taly
