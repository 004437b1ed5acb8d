// LocateFilesBbs: which FILES.BBS holds a downloaded file's entry, from the area
// configuration, a files.bbs in the download directory, or maxfiles.idx.
#pragma once

#include <string>

#include "areas/area_database.h"
#include "areas/maxfiles_index.h"
#include "config/settings.h"

namespace taly {

struct FileLocation {
  std::string DownloadName;  // as the log scanner gave it
  std::string StatName;      // a copy of DownloadName; changed only by maxfiles.idx
  std::string FilesBbsPath;  // set when a source answers
  std::string Extension;     // with its dot
  std::string ListType = "A";
};

enum LocateResult : int { kNoArea = 0, kFoundInAreaConfig = 1, kFoundInDownloadDir = 2, kFoundInMaxFilesIdx = 3 };

// Fills the location's outputs and gives a LocateResult. maxFiles is null when
// MaxFilesIdx is not configured.
int LocateFilesBbs(FileLocation& location, const AreaDatabase& areas, const MaxFilesIndex* maxFiles,
                   const Settings& settings);

}  // namespace taly
