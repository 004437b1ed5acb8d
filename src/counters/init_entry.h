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

// Whether a line as read is an entry line: it is past the first SkipLines lines,
// longer than one character counting its line end, and begins with neither a
// blank nor "-" (checked before hard spaces are replaced).
bool IsEntryLine(const std::string& line, long lineNumber, const Settings& settings);

// The entry line rewritten: a fresh field holding 0 at the counter column, or the
// existing field in the configured style realigned to it, cut to MaxDescLen. With
// seeds, a non-zero existing counter is added to them.
std::string InitEntryLine(std::string line, const InitJob& job, std::vector<StatSeed>* seeds);

// The statistics name of an entry's file path: with "?" or "*" in it, the download
// directory and the first file that matches (when there is one); lower case.
std::string StatisticsName(const std::string& filePath, const std::string& downloadDir);

}  // namespace taly
