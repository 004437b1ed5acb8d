// LocateFilesBbs: which FILES.BBS holds a downloaded file's entry, from the area
// configuration, a files.bbs in the download directory, or maxfiles.idx.
#pragma once

#include <string>
#include <string_view>

#include "areas/area_database.h"
#include "areas/maxfiles_index.h"
#include "config/settings.h"
#include "platform/path_parts.h"

namespace taly {

// What the counting run asks about one downloaded file, and what it is told.
struct FileLocation {
  std::string DownloadName;  // as the log scanner gave it
  std::string StatName;      // a copy of DownloadName; changed only by maxfiles.idx
  std::string FilesBbsPath;  // set when a source answers
  std::string Extension;     // with its dot
  std::string ListType = "A";
  std::string AreaName;      // the area's name as configured, when the area configuration placed it
};

// Which source placed the file: none, the area configuration, a files.bbs in the
// download directory, or maxfiles.idx.
enum LocateResult : int { kNoArea = 0, kFoundInAreaConfig = 1, kFoundInDownloadDir = 2, kFoundInMaxFilesIdx = 3 };

// Fills the location's outputs and gives a LocateResult. maxFiles is null when
// MaxFilesIdx is not configured.
LocateResult LocateFilesBbs(FileLocation& location, const AreaDatabase& areas, const MaxFilesIndex* maxFiles,
                            const Settings& settings);

// The same with the name limits of a given platform: a download name that a part
// of does not fit is placed nowhere (kNoArea), and a files.bbs candidate longer
// than the path limit allows is not probed.
LocateResult LocateFilesBbs(FileLocation& location, const AreaDatabase& areas, const MaxFilesIndex* maxFiles,
                            const Settings& settings, const platform::PathLimits& limits);

// The same for the download name name (DownloadName is not looked at), split
// already with those limits into parts.
LocateResult LocateFilesBbs(FileLocation& location, std::string_view name, const platform::PathPartViews& parts,
                            const AreaDatabase& areas, const MaxFilesIndex* maxFiles, const Settings& settings,
                            const platform::PathLimits& limits);

}  // namespace taly
