// Locating, raising and counting one downloaded file, with its messages.
#include "driver/download_phase.h"

#include <algorithm>

#include "areas/file_location.h"
#include "counters/counter_update.h"
#include "lists/text_case.h"
#include "lists/text_format.h"
#include "platform/path_parts.h"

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

}  // namespace

void DownloadPhase::ProcessAll(const StringList& downloads) {
  std::size_t i = 0;
  while (i < downloads.size()) {
    std::size_t end = i + 1;
    while (end < downloads.size() && downloads.Text(end) == downloads.Text(i)) ++end;
    std::string name(downloads.Text(i));
    for (std::size_t left = end - i; left > 0;) {
      std::size_t tally = std::min(left, kLargestTally);
      ProcessFile(name, static_cast<std::uint16_t>(tally));
      left -= tally;
    }
    i = end;
  }
}

void DownloadPhase::ProcessFile(const std::string& name, std::uint16_t count) {
  platform::PathParts parts = platform::SplitPath(name);
  FileLocation location;
  location.DownloadName = name;
  location.StatName = name;
  location.Extension = parts.extension;
  location.ListType = "A";
  // An empty name would match the continuation lines of every description.
  int located = name.empty() ? kNoArea : LocateFilesBbs(location, areas, maxFiles, run.settings);
  if (located == kNoArea) return ReportNoArea(run, parts, name);
  ReportFallback(run, located, name);
  std::string entry = parts.base;
  entry += location.Extension;
  const char* path = location.FilesBbsPath.c_str();
  std::uint16_t newCount = 0;
  int result = CounterUpdate(location.FilesBbsPath, entry, location.ListType, newCount, count, run.settings);
  switch (result) {
    case kListNotMoved:
    case kBackupNotOpened:
    case kListNotCreated:
      Print(Format("  Couldn't open %s, skipped!\n", path));
      run.LogLine(Format("TALY Couldn't open %s, file %s%s skipped", path, parts.base.c_str(), location.Extension.c_str()),
                  ActivityLog::kBeginEnd);
      return;
    case kFileNotListed:
      Print(Format("  %s not found in %s, skipped!\n", entry.c_str(), path));
      run.LogLine(Format("TALY File %s not found in %s skipped", entry.c_str(), path), ActivityLog::kBeginEnd);
      return;
    case kCounterCreated:
      Print(Format("  No existing DLC for %s, created new one!\n", entry.c_str()));
      if (stats) stats->AddDownloads(ToLowerAscii(location.StatName), count);
      run.LogLine(Format("TALY No existing DLC for %s in %s (created new one)", entry.c_str(), path),
                  ActivityLog::kWarning);
      return;
    default:
      Print(Format("  Incremented DLC for %s by %u to %u\n", entry.c_str(), unsigned{count}, unsigned{newCount}));
      if (stats) stats->AddDownloads(ToLowerAscii(location.StatName), count);
      run.LogLine(Format("TALY Incremented DLC for %s by %u to %u", entry.c_str(), unsigned{count}, unsigned{newCount}),
                  ActivityLog::kRoutine);
  }
}

}  // namespace taly
