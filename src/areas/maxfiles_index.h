// Maximus's maxfiles.idx: 16-byte records naming every file and the number of its
// area; the last way to place a downloaded file.
#pragma once

#include <string>

#include "areas/area_database.h"
#include "config/settings.h"

namespace taly {

enum MaxFilesLoadResult : int { kMaxFilesLoaded = 0, kMaxFilesNoMemory = 1, kMaxFilesUnopenable = 2 };

class MaxFilesIndex {
 public:
  int LoadMaxFilesIndex(const std::string& path);
  // Looks the name (with extension, without directory) up; on success fills the
  // outputs as the index and the area record say. A damaged record is not found.
  bool FindInMaxFilesIndex(std::string name, const AreaDatabase& areas, const Settings& settings,
                           std::string& filesBbsPath, std::string& statName, std::string& extension,
                           std::string& listType) const;
  void FreeMaxFilesIndex();

 private:
  std::string records_;
};

}  // namespace taly
