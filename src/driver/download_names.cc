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

// The texts of one name's confinement, kept from name to name: a run confines
// thousands of names, and most need no room beyond what the one before used.
struct ConfineRoom {
  std::string normalized;
  std::string placed;
  std::string reason;
};

// Whether a name that the confinement changed falls under IgnorePath.
bool Ignored(const std::string& name, const Settings& settings) {
  if (settings.IgnorePath.empty()) return false;
  NameParts parts = SplitSentName(name, platform::NameLimits());
  return IsIgnoredPath(std::string(parts.drive).append(parts.directory), settings.IgnorePath);
}

void ReportRefused(RunContext& run, std::string_view name, const std::string& reason) {
  std::string shown(name);
  Print(Format("  Refused \"%s\" (%s), skipping file!\n", shown.c_str(), reason.c_str()));
  run.LogLine(Format("TALY Refused download name \"%s\": %s", shown.c_str(), reason.c_str()), ActivityLog::kError);
  run.trouble.refusedName = true;
}

// A name's fate: kept as it stands, kept under its confined name, or left out.
enum class Fate { AsItStands, Changed, LeftOut };

// Confines one distinct name, reporting it when it is refused; normal tells
// whether IsNormalDosName holds for it (such a name holds no "." or ".." parts
// and is placed as it stands). A changed name is left in room.placed.
Fate ConfineOnce(RunContext& run, const platform::DriveMap& drives, std::string_view name, bool normal,
                 ConfineRoom& room) {
  if (normal) {
    room.normalized.assign(name);
  } else if (std::optional<std::string> normalized = NormalizeDosName(name)) {
    room.normalized = std::move(*normalized);
  } else {
    ReportRefused(run, name, "it climbs above its drive's root");
    return Fate::LeftOut;
  }
  room.reason.clear();
  if (drives.Place(room.normalized, room.placed, room.reason) != platform::DrivePlace::OnDrive) {
    ReportRefused(run, name, room.reason);
    return Fate::LeftOut;
  }
  if (room.placed == name) return Fate::AsItStands;
  return Ignored(room.placed, run.settings) ? Fate::LeftOut : Fate::Changed;
}

// The fate of a distinct name, with its confined name when it changed.
struct Outcome {
  bool kept = true;
  std::optional<std::string> changed;
};

}  // namespace

// A log may send the same few names millions of times: each distinct name is
// confined once, and a send keeps only whether it stays.
StringList ConfineDownloadNames(RunContext& run, StringList downloads, SentDays* days) {
  platform::DriveMap drives;
  ConfineRoom room;
  std::unordered_map<std::string_view, Outcome> outcomeOf;  // views into downloads
  std::vector<bool> kept(downloads.size(), true);
  bool anyChanged = false;
  for (std::size_t i = 0; i < downloads.size(); ++i) {
    // Nearly every name stays as it is, which one scan tells.
    bool normal = IsNormalDosName(downloads.Text(i));
    if (normal && drives.KeepsAsIs(downloads.Text(i))) continue;
    auto [known, fresh] = outcomeOf.try_emplace(downloads.Text(i));
    Outcome& outcome = known->second;
    if (fresh) {
      Fate fate = ConfineOnce(run, drives, downloads.Text(i), normal, room);
      outcome.kept = fate != Fate::LeftOut;
      if (fate == Fate::Changed) outcome.changed = room.placed;
    }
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
  ConfineRoom room;
  for (std::size_t i = 0; i < tally.size(); ++i) {
    bool normal = IsNormalDosName(tally.Name(i));
    if (normal && drives.KeepsAsIs(tally.Name(i))) continue;
    Fate fate = ConfineOnce(run, drives, tally.Name(i), normal, room);
    if (fate == Fate::LeftOut) {
      tally.Drop(i);
    } else if (fate == Fate::Changed) {
      tally.Rename(i, room.placed);
    }
  }
}

}  // namespace taly
