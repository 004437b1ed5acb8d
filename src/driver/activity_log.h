// ActivityLog: the program's record of each run, appended in the line style of
// mailer logs: a level character, the day, the month, the time and the message.
#pragma once

#include <string>
#include <string_view>

#include "lists/run_log.h"
#include "platform/files.h"

namespace taly {

// The run log behind RunLog, with the levels RunLog names.
class ActivityLog : public RunLog {
 public:
  // With flushEachLine every line reaches the file at once (the Debug setting).
  explicit ActivityLog(bool flushEachLine = false) : flushEachLine_(flushEachLine) {}
  void SetFlushEachLine(bool on) { flushEachLine_ = on; }

  // Result codes of OpenLog.
  enum OpenResult : int { kLogOpened = 0, kLogUnopenable = -1 };

  // Opens the file for appending (created when missing) and writes the begin
  // message at kBeginEnd; gives kLogOpened, or kLogUnopenable when the file
  // cannot be opened.
  OpenResult OpenLog(const std::string& path, std::string_view beginMessage);
  bool IsOpen() const { return file_.IsOpen(); }
  // Writes one line; nothing when the log is not open.
  void LogLine(std::string_view message, Level level) override;
  // Writes the end message at kBeginEnd and one empty line, and closes the file.
  void CloseLog(std::string_view endMessage);

  // The line as it is written for a message at a level and time.
  static std::string FormatLine(std::string_view message, Level level, long long when);

 private:
  // The day and time of a line, with the blank before and after them.
  static std::string TimeText(long long when);
  // Appends the line of a message at a level and time.
  static void AppendLine(std::string& line, std::string_view message, Level level, std::string_view time);

  bool flushEachLine_;
  platform::AppendFile file_;
  std::string time_;      // TimeText of timeOf_, once a line was written
  long long timeOf_ = 0;
  std::string line_;      // the line being written, kept to spare an allocation a line
};

}  // namespace taly
