// What the run driver holds for one run: the settings, the command line, the
// activity log, the upload log and the count of files processed; and the ending
// of a run that fails.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "driver/activity_log.h"
#include "lists/civil_day.h"
#include "platform/files.h"

namespace taly {

// What a run could not do: the trouble that the TroubleExitCode setting turns
// into an exit code of its own.
struct RunTrouble {
  bool skippedLog = false;   // a log or its position file could not be read or written
  bool skippedList = false;  // a list (or a file area) could not be read or written
  bool refusedName = false;  // a download name outside the drives
  bool leftPending = false;  // work that waits for a later run

  bool Any() const { return skippedLog || skippedList || refusedName || leftPending; }
};

struct RunContext {
  Settings settings;
  RunFlags flags;
  std::string controlFile;                // the control file's path as the command line gave it
  std::vector<std::string> runArguments;  // the arguments after the program name
  ActivityLog log;
  platform::AppendFile uploadLog;
  long filesProcessed = 0;
  RunTrouble trouble;

  // The activity log when one is written, else null.
  ActivityLog* Log() { return log.IsOpen() ? &log : nullptr; }
  // Writes a line when the activity log is open.
  void LogLine(const std::string& message, RunLog::Level level) { log.LogLine(message, level); }
  // Writes a debug line when the activity log is open and Debug is set.
  void DebugLine(const std::string& message) {
    if (settings.Debug) log.LogLine(message, ActivityLog::kDebug);
  }
  // Closes the activity log with its end line when it is open.
  void Close(const std::string& endMessage) { log.CloseLog(endMessage); }
};

// Writes a console message to standard error.
void Print(const std::string& text);

// The day of the run, in the local calendar of the clock.
CivilDay Today();
// text, ": ", the system's description of the last error and a line end.
std::string ErrorText(const std::string& text);

// The file a failure met, as the sysop wrote it and as the host path where that
// differs, and the system's reason: "c:\taly.sta (/srv/bbs/c/taly.sta): Permission denied".
std::string FailedFile(const std::string& path, const std::string& reason);
// The host path where it differs from the path as written, and the reason:
// for a message that names the file as written already.
std::string HostAndReason(const std::string& path, const std::string& reason);
// The line under a console message that leaves no room for it: two blanks and
// FailedFile in parentheses, with a line end.
std::string FailedFileLine(const std::string& path, const std::string& reason);

// Ends a run that cannot go on: prints console, writes logLine at kError and
// closes the activity log with endMessage. Gives false, for the failed step to
// hand on.
bool EndRun(RunContext& run, const std::string& console, const std::string& logLine, const std::string& endMessage);

}  // namespace taly
