// Confining the download names to the program's drives, and the lines of the
// names refused.
#include "driver/download_names.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lists/dos_name.h"
#include "lists/text_format.h"
#include "logscan/sent_file_search.h"
#include "platform/drive_map.h"
#include "platform/name_limits.h"

namespace taly {
namespace {

// A name as the counting goes on with it, or why it is refused.
struct Confined {
  std::optional<std::string> name;
  std::string reason;
};

Confined Confine(const std::string& name, const platform::DriveMap& drives) {
  std::optional<std::string> normal = NormalizeDosName(name);
  if (!normal) return Confined{std::nullopt, "it climbs above its drive's root"};
  Confined confined;
  std::string placed;
  if (drives.Place(*normal, placed, confined.reason) == platform::DrivePlace::OnDrive) confined.name = placed;
  return confined;
}

// Whether a name that the confinement changed falls under IgnorePath.
bool Ignored(const std::string& name, const Settings& settings) {
  if (settings.IgnorePath.empty()) return false;
  NameParts parts = SplitSentName(name, platform::NameLimits());
  return IsIgnoredPath(std::string(parts.drive).append(parts.directory), settings.IgnorePath);
}

void ReportRefused(RunContext& run, const std::string& name, const std::string& reason) {
  Print(Format("  Refused \"%s\" (%s), skipping file!\n", name.c_str(), reason.c_str()));
  run.LogLine(Format("TALY Refused download name \"%s\": %s", name.c_str(), reason.c_str()), ActivityLog::kError);
  run.trouble.refusedName = true;
}

}  // namespace

StringList ConfineDownloadNames(RunContext& run, StringList downloads, SentDays* days) {
  platform::DriveMap drives;
  std::vector<std::optional<std::string>> changed(downloads.size());
  std::vector<bool> kept(downloads.size(), true);
  std::set<std::string> refused;
  bool anyChanged = false;
  for (std::size_t i = 0; i < downloads.size(); ++i) {
    std::string name(downloads.Text(i));
    Confined confined = Confine(name, drives);
    if (!confined.name) {
      kept[i] = false;
      if (refused.insert(name).second) ReportRefused(run, name, confined.reason);
    } else if (*confined.name != name) {
      kept[i] = !Ignored(*confined.name, run.settings);
      changed[i] = std::move(confined.name);
      anyChanged = true;
    }
  }
  if (days != nullptr) days->KeepOnly(kept);
  if (!anyChanged) {
    downloads.KeepIf([&](std::size_t i) { return kept[i]; });
    return downloads;
  }
  StringList confined;
  for (std::size_t i = 0; i < downloads.size(); ++i) {
    if (kept[i]) confined.Append(changed[i] ? std::string_view(*changed[i]) : downloads.Text(i));
  }
  return confined;
}

}  // namespace taly
