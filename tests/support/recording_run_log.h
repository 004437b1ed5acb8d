// RecordingRunLog: a run log for tests that keeps every line with its level in
// memory, so a test compares what a module reported without a log file.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lists/run_log.h"

namespace taly::testing {

// One reported line: the message and its level.
struct RecordedLine {
  RunLog::Level level;
  std::string message;
  bool operator==(const RecordedLine&) const = default;
  // Shows the line as a failed expectation names it: the level, then the message.
  friend void PrintTo(const RecordedLine& line, std::ostream* out) { *out << line.level << " " << line.message; }
};

class RecordingRunLog : public RunLog {
 public:
  // Keeps the line at the end of lines.
  void LogLine(std::string_view message, Level level) override { lines.push_back({level, std::string(message)}); }

  std::vector<RecordedLine> lines;  // in the order they were reported
};

}  // namespace taly::testing
