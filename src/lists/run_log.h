// RunLog: where a module reports what a run did, one message with its level at a
// time, without knowing where the lines end up (the driver's activity log).
#pragma once

#include <string_view>

namespace taly {

class RunLog {
 public:
  // The level of a line, from routine news to debugging detail (written as one of " *#+!?").
  enum Level : int { kRoutine = 0, kProgress = 1, kWarning = 2, kBeginEnd = 3, kError = 4, kDebug = 5 };

  virtual ~RunLog() = default;
  // Records one message at a level; a log that is not being written drops it.
  virtual void LogLine(std::string_view message, Level level) = 0;
};

}  // namespace taly
