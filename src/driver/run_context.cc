// Console messages of the run modes, and the ending of a run that fails.
#include "driver/run_context.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"

namespace taly {

void Print(const std::string& text) { platform::WriteError(text); }

std::string ErrorText(const std::string& text) { return text + ": " + platform::LastErrorText() + "\n"; }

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
