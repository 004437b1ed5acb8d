// The descriptions of the report's files, from their entries in the lists that
// the area configuration (or the download directory) places them in.
#pragma once

#include <map>
#include <string>

#include "areas/area_database.h"
#include "config/settings.h"
#include "stats/top_files_report.h"

namespace taly {

// Finds a file's list as the counting run does and gives the text of its entry
// behind the name and counter field; each list is read once, and each file's
// description (asked for again by every period that ranks it) found once.
class ListDescriptions : public DescriptionLookup {
 public:
  explicit ListDescriptions(const Settings& settings);
  std::string DescriptionOf(const std::string& statName) override;

 private:
  std::string FindDescription(const std::string& statName);
  const std::string& ListBytes(const std::string& path);

  const Settings& settings_;
  AreaDatabase areas_;
  bool areasLoaded_ = false;
  std::map<std::string, std::string> lists_;
  std::map<std::string, std::string> descriptions_;  // by statistics name
};

// The description of the entry for the file name (base name and extension, any
// case) in a list's bytes: what follows its name, flag word and counter field,
// without leading blanks; empty when the list has no such entry.
std::string EntryDescription(const std::string& listBytes, const std::string& fileName, bool isDatelist);

}  // namespace taly
