// Formatting and writing of activity log lines.
#include "driver/activity_log.h"

#include <cstdio>

#include "lists/text_format.h"
#include "platform/clock.h"

namespace taly {
namespace {
const char kLevels[] = " *#+!?";
}  // namespace

std::string ActivityLog::FormatLine(std::string_view message, Level level, long long when) {
  platform::LocalTime t = platform::ToLocalTime(static_cast<std::time_t>(when));
  char head[32];
  char levelChar = (level >= kRoutine && level <= kDebug) ? kLevels[level] : '?';
  std::snprintf(head, sizeof head, "%c %2d %s %02d:%02d:%02d ", levelChar, t.day, MonthAbbreviation(t.month), t.hour,
                t.minute, t.second);
  std::string line(head);
  line.append(message);
  line.push_back('\n');
  return line;
}

ActivityLog::OpenResult ActivityLog::OpenLog(const std::string& path, std::string_view beginMessage) {
  if (!file_.Open(path, true)) return kLogUnopenable;
  LogLine(beginMessage, kBeginEnd);
  return kLogOpened;
}

void ActivityLog::LogLine(std::string_view message, Level level) {
  if (!file_.IsOpen()) return;
  file_.Write(FormatLine(message, level, platform::Now()));
  if (flushEachLine_) file_.Flush();
}

void ActivityLog::CloseLog(std::string_view endMessage) {
  if (!file_.IsOpen()) return;
  LogLine(endMessage, kBeginEnd);
  file_.Write("\n");
  file_.Close();
}

}  // namespace taly
