// How the initialisation run rewrites one line of a list: which lines are entries,
// and the entry with a fresh counter field or its existing one realigned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/settings.h"

namespace taly {

// What the rewrite of one list needs to know.
struct InitJob {
  const std::string& downloadDir;
  bool isDatelist;
  const Settings& settings;
};

// A counter found in a list, to become its file's statistics total.
struct StatSeed {
  std::string name;  // lower case
  std::uint16_t value;
};

// The text of an entry line (without its line end) rewritten: a fresh field
// holding 0 at the counter column, or the existing field in the configured style
// realigned to it, cut to MaxDescLen. With seeds, a non-zero existing counter is
// added to them.
std::string InitEntryLine(std::string line, const InitJob& job, std::vector<StatSeed>* seeds);

// Where an entry's file is: the entry's name itself when it is a path of its own
// ("d:\archive\oldpkz.exe"), else the download directory followed by the name.
std::string EntryFilePath(const std::string& name, const std::string& downloadDir);

// The statistics name of an entry's file path: with "?" or "*" in it, the download
// directory and the first file that matches (when there is one); lower case.
std::string StatisticsName(const std::string& filePath, const std::string& downloadDir);

}  // namespace taly
