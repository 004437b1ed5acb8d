// ActivityLog: the program's record of each run, appended in the line style of
// mailer logs: a level character, the day, the month, the time and the message.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace taly {

class ActivityLog {
 public:
  // Levels 0 to 5, written as one of " *#+!?".
  enum Level { kRoutine = 0, kProgress = 1, kWarning = 2, kBeginEnd = 3, kError = 4, kDebug = 5 };

  // With flushEachLine every line reaches the file at once (the Debug setting).
  explicit ActivityLog(bool flushEachLine = false) : flushEachLine_(flushEachLine) {}
  void SetFlushEachLine(bool on) { flushEachLine_ = on; }

  // Opens the file for appending (created when missing) and writes the begin
  // message at level 3; gives 0, or -1 when the file cannot be opened.
  int OpenLog(const std::string& path, std::string_view beginMessage);
  bool IsOpen() const { return file_.IsOpen(); }
  // Writes one line; nothing when the log is not open.
  void LogLine(std::string_view message, int level);
  // Writes the end message at level 3 and one empty line, and closes the file.
  void CloseLog(std::string_view endMessage);

  // The line as it is written for a message at a level and time.
  static std::string FormatLine(std::string_view message, int level, long long when);

 private:
  bool flushEachLine_;
  platform::AppendFile file_;
};

}  // namespace taly
