// Reading the stat file for the report and turning its entries into report rows.
#include "stats/report_entries.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "lists/text_case.h"
#include "lists/text_format.h"
#include "lists/wild_match.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "stats/stat_file_format.h"
#include "stats/top_files_report.h"

namespace taly {
namespace {

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::string kNotAvailable = "n/a";

// The entries of a whole stat file, or the report result that stops the report.
ReportResult ReadEntries(const std::string& statPath, std::vector<StatEntry>& entries) {
  std::string bytes;
  if (platform::ReadWholeFile(statPath, platform::Share::DenyReadWrite, bytes) != platform::OpenResult::Ok)
    return kReportStatUnopenable;
  StatDecodeOutcome outcome =
      DecodeStatFile(bytes, [&entries](int, StatEntry&& entry) { entries.push_back(std::move(entry)); });
  if (outcome.result == StatDecodeResult::kOtherVersion) return kReportOldVersion;
  if (outcome.result == StatDecodeResult::kDamaged) {
    platform::SetLastError(EINVAL, "damaged stat file: " + outcome.damage);
    return kReportStatDamaged;
  }
  return kReportWritten;
}

// Fills date and size from the listed file; false when it cannot be opened.
bool LookUp(const std::string& statName, std::string& date, std::string& size) {
  platform::FileInfo info;
  if (platform::QueryFile(statName, info) != platform::OpenResult::Ok) return false;
  date = DateText(platform::ToLocalTime(info.lastAccess));
  size = SizeText(info.size);
  return true;
}

// Appends the row of one entry unless it is excluded or, with ShowOnlyIfExists, missing.
void AddRow(const Settings& settings, const RunFlags& flags, const StatEntry& entry, StringList& rows) {
  std::string name = DisplayName(entry.Name);
  if (MatchesAnyPattern(settings.ExcludeFromList, name)) return;
  std::string date = kNotAvailable;
  std::string size = kNotAvailable;
  bool found = flags.SkipFileLookup || LookUp(entry.Name, date, size);
  if (!found && settings.ShowOnlyIfExists) return;
  rows.Append(name, Format("%05u", static_cast<unsigned>(entry.Total)), date, size);
}

}  // namespace

std::string DateText(const platform::LocalTime& time) {
  return Format("%s %s %2d %02d:%02d:%02d %d\n", kWeekdays[((time.weekday % 7) + 7) % 7],
                kMonths[((time.month - 1) % 12 + 12) % 12], time.day, time.hour, time.minute, time.second, time.year);
}

std::string SizeText(std::uint64_t bytes) { return std::to_string(bytes / 1024) + "K"; }

std::string DisplayName(std::string_view statName) {
  if (statName.size() >= 2 && statName[1] == ':') statName.remove_prefix(2);
  std::size_t separator = statName.find_last_of("\\/");
  if (separator != std::string_view::npos) statName.remove_prefix(separator + 1);
  return ToUpperAscii(statName);
}

ReportResult LoadReportEntries(const Settings& settings, const RunFlags& flags, StringList& rows) {
  std::vector<StatEntry> entries;
  ReportResult result = ReadEntries(settings.Statistics.value_or(std::string()), entries);
  if (result != kReportWritten) return result;
  for (const StatEntry& entry : entries) AddRow(settings, flags, entry, rows);
  return kReportWritten;
}

}  // namespace taly
