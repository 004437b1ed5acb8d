// Confining the download names to the program's drives, and the lines of the
// names refused.
#include "driver/download_names.h"

#include <optional>
#include <string_view>
#include <unordered_map>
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

// A name already known to hold no "." or ".." parts is placed as it stands.
Confined Confine(std::string_view name, bool normal, const platform::DriveMap& drives) {
  std::optional<std::string> normalized = normal ? std::optional<std::string>(name) : NormalizeDosName(name);
  if (!normalized) return Confined{std::nullopt, "it climbs above its drive's root"};
  Confined confined;
  std::string placed;
  if (drives.Place(*normalized, placed, confined.reason) == platform::DrivePlace::OnDrive)
    confined.name = std::move(placed);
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

// A name's fate: kept as it stands, kept under its confined name, or left out.
struct Outcome {
  bool kept = true;
  std::optional<std::string> changed;  // the confined name, when it differs
};

// Confines one distinct name, reporting it when it is refused; normal tells
// whether IsNormalDosName holds for it.
Outcome ConfineOnce(RunContext& run, const platform::DriveMap& drives, std::string_view name, bool normal) {
  Outcome outcome;
  Confined confined = Confine(name, normal, drives);
  if (!confined.name) {
    outcome.kept = false;
    ReportRefused(run, std::string(name), confined.reason);
  } else if (*confined.name != name) {
    outcome.kept = !Ignored(*confined.name, run.settings);
    outcome.changed = std::move(confined.name);
  }
  return outcome;
}

}  // namespace

// A log may send the same few names millions of times: each distinct name is
// confined once, and a send keeps only whether it stays.
StringList ConfineDownloadNames(RunContext& run, StringList downloads, SentDays* days) {
  platform::DriveMap drives;
  std::unordered_map<std::string_view, Outcome> outcomeOf;  // views into downloads
  std::vector<bool> kept(downloads.size(), true);
  bool anyChanged = false;
  for (std::size_t i = 0; i < downloads.size(); ++i) {
    // Nearly every name stays as it is, which one scan tells.
    bool normal = IsNormalDosName(downloads.Text(i));
    if (normal && drives.KeepsAsIs(downloads.Text(i))) continue;
    auto [known, fresh] = outcomeOf.try_emplace(downloads.Text(i));
    Outcome& outcome = known->second;
    if (fresh) outcome = ConfineOnce(run, drives, downloads.Text(i), normal);
    kept[i] = outcome.kept;
    anyChanged = anyChanged || (outcome.kept && outcome.changed);
  }
  if (days != nullptr) days->KeepOnly(kept);
  if (!anyChanged) {
    downloads.KeepIf([&](std::size_t i) { return kept[i]; });
    return downloads;
  }
  StringList confined;
  for (std::size_t i = 0; i < downloads.size(); ++i) {
    if (!kept[i]) continue;
    auto known = outcomeOf.find(downloads.Text(i));  // absent for a name that stays as it is
    bool changed = known != outcomeOf.end() && known->second.changed;
    confined.Append(changed ? std::string_view(*known->second.changed) : downloads.Text(i));
  }
  return confined;
}

void ConfineTallyNames(RunContext& run, SendTally& tally) {
  platform::DriveMap drives;
  for (std::size_t i = 0; i < tally.size(); ++i) {
    bool normal = IsNormalDosName(tally.Name(i));
    if (normal && drives.KeepsAsIs(tally.Name(i))) continue;
    Outcome outcome = ConfineOnce(run, drives, tally.Name(i), normal);
    if (!outcome.kept) {
      tally.Drop(i);
    } else if (outcome.changed) {
      tally.Rename(i, *outcome.changed);
    }
  }
}

}  // namespace taly
