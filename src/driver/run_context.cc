// Console messages of the run modes, and the ending of a run that fails.
#include "driver/run_context.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace taly {

void Print(const std::string& text) { platform::WriteError(text); }

std::string ErrorText(const std::string& text) { return text + ": " + platform::LastErrorText() + "\n"; }

std::string FailedFile(const std::string& path, const std::string& reason) {
  std::string host = platform::HostPathOf(path);
  if (host != path && !reason.empty() && reason.compare(0, host.size(), host) == 0) return path + ": " + reason;
  std::string named = host == path ? path : path + " (" + host + ")";
  return reason.empty() ? named : named + ": " + reason;
}

// A reason that begins with the host path (one of the program's own) names it already.
std::string HostAndReason(const std::string& path, const std::string& reason) {
  std::string host = platform::HostPathOf(path);
  if (host == path || reason.compare(0, host.size(), host) == 0) return reason;
  return host + ": " + reason;
}

std::string FailedFileLine(const std::string& path, const std::string& reason) {
  return "  (" + FailedFile(path, reason) + ")\n";
}

bool EndRun(RunContext& run, const std::string& console, const std::string& logLine, const std::string& endMessage) {
  Print(console);
  run.LogLine(logLine, RunLog::kError);
  run.Close(endMessage);
  return false;
}

CivilDay Today() {
  platform::LocalTime now = platform::ToLocalTime(platform::Now());
  return DayFromDate(CivilDate{now.year, now.month, now.day});
}

}  // namespace taly
