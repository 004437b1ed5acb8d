// Formatting and writing of activity log lines.
#include "driver/activity_log.h"

#include <cstdio>

#include "lists/text_format.h"
#include "platform/clock.h"

namespace taly {
namespace {
// Builds log lines and appends them to a file that is open from OpenLog to CloseLog. The begin and
// end messages go through LogLine like the others, sharing its cached time text and line buffer,
// while FormatLine builds the same text without a file. A level is the index of its character
// here.
const char kLevels[] = " *#+!?";
}  // namespace

std::string ActivityLog::FormatLine(std::string_view message, Level level, long long when) {
  std::string line;
  AppendLine(line, message, level, TimeText(when));
  return line;
}

std::string ActivityLog::TimeText(long long when) {
  platform::LocalTime t = platform::ToLocalTime(static_cast<std::time_t>(when));
  char text[32];
  std::snprintf(text, sizeof text, " %2d %s %02d:%02d:%02d ", t.day, MonthAbbreviation(t.month), t.hour, t.minute,
                t.second);
  return text;
}

void ActivityLog::AppendLine(std::string& line, std::string_view message, Level level, std::string_view time) {
  // The range check keeps an unknown level from indexing outside kLevels; such a level shows as
  // '?', the character kDebug has too.
  line.push_back((level >= kRoutine && level <= kDebug) ? kLevels[level] : '?');
  line.append(time).append(message).push_back('\n');
}

ActivityLog::OpenResult ActivityLog::OpenLog(const std::string& path, std::string_view beginMessage) {
  if (!file_.Open(path, true)) return kLogUnopenable;
  LogLine(beginMessage, kBeginEnd);
  return kLogOpened;
}

// A run writes many lines a second: the time is worked out once a second.
void ActivityLog::LogLine(std::string_view message, Level level) {
  if (!file_.IsOpen()) return;
  long long now = platform::Now();
  // Testing for a different second, not a later one, also renews the text when the clock is set
  // back.
  if (time_.empty() || now != timeOf_) {
    time_ = TimeText(now);
    timeOf_ = now;
  }
  line_.clear();
  AppendLine(line_, message, level, time_);
  file_.Write(line_);
  if (flushEachLine_) file_.Flush();
}

void ActivityLog::CloseLog(std::string_view endMessage) {
  if (!file_.IsOpen()) return;
  LogLine(endMessage, kBeginEnd);
  file_.Write("\n");
  file_.Close();
}

}  // namespace taly
