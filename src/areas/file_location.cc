// Finding the FILES.BBS of a downloaded file: the area configuration first, then a
// writable files.bbs in the download directory, then maxfiles.idx.
#include "areas/file_location.h"

#include <new>
#include <utility>

#include "platform/files.h"

namespace taly {
namespace {

// Whether no part of the name was cut to the platform's limits by the split.
bool FitsLimits(const platform::PathParts& parts, const std::string& name) {
  return parts.drive.size() + parts.directory.size() + parts.base.size() + parts.extension.size() == name.size();
}

bool FromAreaConfig(FileLocation& location, const AreaDatabase& areas, const std::string& folder) {
  std::optional<AreaView> area = areas.FindArea(folder);
  if (!area) return false;
  location.ListType.assign(area->ListType);
  location.AreaName.assign(area->AreaName);
  location.FilesBbsPath = area->FilesBbsPath.empty() ? folder + "files.bbs" : std::string(area->FilesBbsPath);
  return true;
}

bool FromDownloadDir(FileLocation& location, const std::string& folder, const platform::PathLimits& limits) {
  std::string candidate = folder + "files.bbs";
  if (candidate.size() >= limits.path || !platform::CanOpenReadWrite(candidate)) return false;
  location.FilesBbsPath = std::move(candidate);
  return true;
}

bool FromMaxFiles(FileLocation& location, const AreaDatabase& areas, const MaxFilesIndex& maxFiles,
                  const Settings& settings, const platform::PathParts& parts) {
  return maxFiles.FindInMaxFilesIndex(parts.base + parts.extension, areas, settings, location.FilesBbsPath,
                                      location.StatName, location.Extension, location.ListType);
}

}  // namespace

LocateResult LocateFilesBbs(FileLocation& location, const AreaDatabase& areas, const MaxFilesIndex* maxFiles,
                            const Settings& settings) {
  return LocateFilesBbs(location, areas, maxFiles, settings, platform::NameLimits());
}

LocateResult LocateFilesBbs(FileLocation& location, const AreaDatabase& areas, const MaxFilesIndex* maxFiles,
                            const Settings& settings, const platform::PathLimits& limits) {
  location.FilesBbsPath.clear();
  location.AreaName.clear();
  try {
    platform::PathParts parts = platform::SplitPath(location.DownloadName, limits);
    if (!FitsLimits(parts, location.DownloadName)) return kNoArea;
    std::string folder = parts.Folder();
    if (FromAreaConfig(location, areas, folder)) return kFoundInAreaConfig;
    if (FromDownloadDir(location, folder, limits)) return kFoundInDownloadDir;
    if (maxFiles && FromMaxFiles(location, areas, *maxFiles, settings, parts)) return kFoundInMaxFilesIdx;
    return kNoArea;
  } catch (const std::bad_alloc&) {
    location.FilesBbsPath.clear();
    return kNoArea;
  }
}

}  // namespace taly
