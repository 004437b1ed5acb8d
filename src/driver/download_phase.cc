// Locating the downloaded files, raising their counters list by list, and
// reporting and counting each one.
#include "driver/download_phase.h"

#include <algorithm>

#include "counters/counter_field.h"
#include "counters/counter_update.h"
#include "counters/path_origin.h"
#include "lists/text_case.h"
#include "lists/text_format.h"

namespace taly {
namespace {

// A tally is a 16-bit number: a longer run is raised in several steps, so that
// no download is lost to the wrap.
constexpr std::size_t kLargestTally = 65535;

void ReportNoArea(RunContext& run, const platform::PathParts& parts, const std::string& name) {
  Print(Format("  No area for \"%s%s\", skipping file!\n", parts.base.c_str(), parts.extension.c_str()));
  run.LogLine(Format("TALY No FILES.BBS for \"%s\" in Area.Dat or %s", name.c_str(), parts.Folder().c_str()),
              ActivityLog::kBeginEnd);
}

void ReportFallback(RunContext& run, int located, const std::string& name) {
  bool configured = run.settings.FArea || run.settings.AsciiAreaFile;
  if (located == kFoundInDownloadDir && configured) {
    run.LogLine(Format("TALY No FILES.BBS for \"%s\" in Area.Dat, used FILES.BBS in DL dir", name.c_str()),
                ActivityLog::kWarning);
  } else if (located == kFoundInDownloadDir) {
    run.LogLine(Format("TALY No area configuration for \"%s\", used FILES.BBS in DL dir", name.c_str()),
                ActivityLog::kWarning);
  } else if (located == kFoundInMaxFilesIdx && configured) {
    run.LogLine(Format("TALY No FILES.BBS for \"%s\" in Area.Dat or DL dir, used Maxfiles.Idx", name.c_str()),
                ActivityLog::kWarning);
  }
}

// Works out every list's new bytes first, then puts each in place.
void UpdateLists(RunListUpdates& lists, const Settings& settings) {
  for (ListUpdate& update : lists.Lists()) ComputeListUpdate(update, settings);
  for (ListUpdate& update : lists.Lists()) CommitListUpdate(update);
}

}  // namespace

void DownloadPhase::ProcessAll(const StringList& downloads) {
  std::vector<Tally> tallies;
  RunListUpdates lists;
  for (std::size_t i = 0; i < downloads.size();) {
    std::size_t end = i + 1;
    while (end < downloads.size() && downloads.Text(end) == downloads.Text(i)) ++end;
    std::string name(downloads.Text(i));
    for (std::size_t left = end - i; left > 0;) {
      std::size_t tally = std::min(left, kLargestTally);
      tallies.push_back(Locate(name, static_cast<std::uint16_t>(tally), lists));
      left -= tally;
    }
    i = end;
  }
  UpdateLists(lists, run.settings);
  for (const Tally& tally : tallies) {
    Report(tally, tally.located == kNoArea ? JobOutcome{} : lists.Outcome(tally.slot));
  }
}

DownloadPhase::Tally DownloadPhase::Locate(const std::string& name, std::uint16_t count, RunListUpdates& lists) {
  Tally tally;
  tally.name = name;
  tally.count = count;
  tally.parts = platform::SplitPath(name);
  tally.location.DownloadName = name;
  tally.location.StatName = name;
  tally.location.Extension = tally.parts.extension;
  tally.location.ListType = "A";
  // An empty name would match the continuation lines of every description.
  tally.located = name.empty() ? kNoArea : LocateFilesBbs(tally.location, areas, maxFiles, run.settings);
  if (tally.located == kNoArea) return tally;
  CounterJob job{tally.parts.base + tally.location.Extension, IsDatelistType(tally.location.ListType), count};
  tally.slot = lists.Add(tally.location.FilesBbsPath, job);
  return tally;
}

void DownloadPhase::Report(const Tally& tally, const JobOutcome& outcome) {
  if (tally.located == kNoArea) return ReportNoArea(run, tally.parts, tally.name);
  ReportFallback(run, tally.located, tally.name);
  const FileLocation& location = tally.location;
  std::string entry = tally.parts.base + location.Extension;
  const char* path = location.FilesBbsPath.c_str();
  unsigned count = tally.count;
  switch (outcome.result) {
    case kListNotMoved:
    case kBackupNotOpened:
    case kListNotCreated:
      Print(Format("  Couldn't open %s%s, skipped!\n", path, RelativePathNote(location.FilesBbsPath).c_str()));
      run.LogLine(Format("TALY Couldn't open %s, file %s skipped", path, entry.c_str()), ActivityLog::kBeginEnd);
      return;
    case kFileNotListed:
      Print(Format("  %s not found in %s, skipped!\n", entry.c_str(), path));
      run.LogLine(Format("TALY File %s not found in %s skipped", entry.c_str(), path), ActivityLog::kBeginEnd);
      return;
    case kCounterCreated:
      Print(Format("  No existing DLC for %s, created new one!\n", entry.c_str()));
      if (stats) stats->AddDownloads(ToLowerAscii(location.StatName), tally.count);
      run.LogLine(Format("TALY No existing DLC for %s in %s (created new one)", entry.c_str(), path),
                  ActivityLog::kWarning);
      return;
    default:
      Print(Format("  Incremented DLC for %s by %u to %u\n", entry.c_str(), count, unsigned{outcome.newCount}));
      if (stats) stats->AddDownloads(ToLowerAscii(location.StatName), tally.count);
      run.LogLine(Format("TALY Incremented DLC for %s by %u to %u", entry.c_str(), count, unsigned{outcome.newCount}),
                  ActivityLog::kRoutine);
  }
}

}  // namespace taly
