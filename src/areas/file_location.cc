// Finding the FILES.BBS of a downloaded file: the area configuration first, then a
// writable files.bbs in the download directory, then maxfiles.idx.
#include "areas/file_location.h"

#include <new>
#include <utility>

#include "platform/files.h"

namespace taly {
namespace {

// An unknown folder returns before location is touched, so the next source starts from the cleared
// state.
bool FromAreaConfig(FileLocation& location, const AreaDatabase& areas, std::string_view folder) {
  std::optional<AreaView> area = areas.FindArea(folder);
  if (!area) return false;
  location.ListType.assign(area->ListType);
  location.AreaName.assign(area->AreaName);
  if (area->FilesBbsPath.empty()) {
    // The name is appended without a separator, so folder must already end in one. The same holds
    // in FromDownloadDir.
    location.FilesBbsPath.assign(folder).append("files.bbs");
  } else {
    location.FilesBbsPath.assign(area->FilesBbsPath);
  }
  return true;
}

bool FromDownloadDir(FileLocation& location, std::string_view folder, const platform::PathLimits& limits) {
  std::string candidate = std::string(folder) + "files.bbs";
  // The length is tested first, so an overlong path is never opened. A candidate exactly
  // limits.path long is refused too.
  if (candidate.size() >= limits.path || !platform::CanOpenReadWrite(candidate)) return false;
  location.FilesBbsPath = std::move(candidate);
  return true;
}

bool FromMaxFiles(FileLocation& location, const AreaDatabase& areas, const MaxFilesIndex& maxFiles,
                  const Settings& settings, const platform::PathPartViews& parts) {
  // The index is searched by base and extension alone, without the folder.
  std::string name = std::string(parts.base) + std::string(parts.extension);
  return maxFiles.FindInMaxFilesIndex(std::move(name), areas, settings, location.FilesBbsPath, location.StatName,
                                      location.Extension, location.ListType);
}

}  // namespace

LocateResult LocateFilesBbs(FileLocation& location, const AreaDatabase& areas, const MaxFilesIndex* maxFiles,
                            const Settings& settings) {
  return LocateFilesBbs(location, areas, maxFiles, settings, platform::NameLimits());
}

LocateResult LocateFilesBbs(FileLocation& location, const AreaDatabase& areas, const MaxFilesIndex* maxFiles,
                            const Settings& settings, const platform::PathLimits& limits) {
  // name is a view of location.DownloadName, and parts is split from it, so that string must not
  // change while the search runs.
  std::string_view name = location.DownloadName;
  return LocateFilesBbs(location, name, platform::SplitPathViews(name, limits), areas, maxFiles, settings, limits);
}

// The other overloads end up here. parts must come from splitting this same name, because the
// folder is taken from the two together.
LocateResult LocateFilesBbs(FileLocation& location, std::string_view name, const platform::PathPartViews& parts,
                            const AreaDatabase& areas, const MaxFilesIndex* maxFiles, const Settings& settings,
                            const platform::PathLimits& limits) {
  // Clearing first keeps results of an earlier search out of this one; AreaName then stays empty
  // unless the area configuration knows the folder.
  location.FilesBbsPath.clear();
  location.AreaName.clear();
  try {
    if (!parts.Whole(name)) return kNoArea;
    std::string_view folder = parts.Folder(name);
    if (FromAreaConfig(location, areas, folder)) return kFoundInAreaConfig;
    if (FromDownloadDir(location, folder, limits)) return kFoundInDownloadDir;
    // A null maxFiles leaves this last source out.
    if (maxFiles && FromMaxFiles(location, areas, *maxFiles, settings, parts)) return kFoundInMaxFilesIdx;
    return kNoArea;
  } catch (const std::bad_alloc&) {
    // Running out of memory counts as finding no area, and the path is emptied in case a step had
    // already begun to fill it. Other exceptions pass through to the caller.
    location.FilesBbsPath.clear();
    return kNoArea;
  }
}

}  // namespace taly
