// How the counting run changes one entry line of a list: it raises the line's
// counter field, or gives the line a field, and leaves every other byte of the
// line where it was.
#pragma once

#include <cstdint>
#include <string>

#include "config/settings.h"

namespace taly {

// One downloaded file as the counting run applies it to a list.
struct CounterJob {
  std::string fileName;  // lower case, with extension, no directory
  bool isDatelist = false;
  std::uint16_t count = 0;
};

// The most that one job raises a counter by: a counter is 16 bits wide, so a
// larger count is raised in several jobs and no download is lost to the wrap.
constexpr std::uint16_t kLargestCounterStep = 65535;

// The next job's count for a count of which left is still to raise: left, but
// at most kLargestCounterStep.
constexpr std::uint16_t NextCounterStep(std::uint64_t left) {
  return static_cast<std::uint16_t>(left < kLargestCounterStep ? left : kLargestCounterStep);
}

// What applying a job did to a line.
enum class LineEdit { Raised, Created };

// Raises the counter field of an entry line's bytes (without its line end) by
// count, or inserts a field holding count at the counter column; newCount is the
// raised value. Only the field changes, and the text in front of it when
// FilenamesUppercase is set; a field inserted at the end of the line goes behind
// the line's last word, so blanks that ended the line are dropped.
LineEdit ApplyCount(std::string& content, const CounterJob& job, const Settings& settings, std::uint16_t& newCount);

}  // namespace taly
