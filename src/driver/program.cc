// The start of every run: banner, single-instance marker, switches, control
// file, priority, activity log and upload log, then one run mode.
#include "driver/program.h"

#include <charconv>
#include <optional>
#include <string>

#include "config/control_file.h"
#include "driver/command_line.h"
#include "driver/control_file_messages.h"
#include "driver/run_modes.h"
#include "driver/texts.h"
#include "lists/text_format.h"
#include "platform/console.h"
#include "platform/directory_index.h"
#include "platform/errors.h"
#include "platform/instance_lock.h"
#include "platform/priority.h"
#include "platform/process.h"

namespace taly {
namespace {

const char* const kPriorityNames[] = {"unchanged", "idle", "regular", "time-critical", "foregroundserver"};

// Takes the single-instance marker of the given scope; false when another run holds it.
bool TakeInstanceMarker(platform::InstanceLockScope scope, const std::string& key) {
  if (platform::InstanceLockKind() != scope) return true;
  if (platform::AcquireInstanceLock(key) != platform::InstanceLockResult::HeldElsewhere) return true;
  platform::WriteConsole(kAnotherInstance);
  platform::SleepOneSecond();
  return false;
}

bool OpenActivityLog(RunContext& run) {
  if (!run.settings.LogFile) return true;
  run.log.SetFlushEachLine(run.settings.Debug);
  if (run.log.OpenLog(*run.settings.LogFile, kBeginMessage) != ActivityLog::kLogOpened) {
    Print("  Error opening log file!\n" + FailedFileLine(*run.settings.LogFile, platform::LastErrorText()));
    return false;
  }
  if (platform::HasPriorityControl()) {
    int priority = run.settings.Priority >= 0 && run.settings.Priority <= 4 ? run.settings.Priority : 0;
    run.LogLine(Format("TALY Running at %s priority", kPriorityNames[priority]), ActivityLog::kProgress);
  }
  return true;
}

bool OpenUploadLog(RunContext& run) {
  if (!run.settings.UploadLog) return true;
  if (run.uploadLog.Open(*run.settings.UploadLog, true)) return true;
  int error = platform::LastErrorNumber();
  const std::string& path = *run.settings.UploadLog;
  return EndRun(run, "  Error opening upload log file: " + FailedFile(path, platform::LastErrorText()) + "\n",
                Format("TALY Couldn't open upload log file %s, errno=%d (%s)", path.c_str(), error,
                       platform::LastErrorText().c_str()),
                Format("TALY End. %ld files processed", run.filesProcessed));
}

// Reads the control file and reports its result; false when the run must end.
bool ReadSettings(RunContext& run, const std::string& controlFile) {
  Print("\xfe Reading config...\n");
  ControlFileDiagnostics diagnostics;
  ControlFileResult result = ReadControlFile(controlFile, run.settings, diagnostics);
  Print(ControlFileMessage(result, controlFile, diagnostics));
  return ControlFileAllowsRun(result);
}

int ModeExitCode(RunContext& run, const CommandLine& line) {
  if (line.initRun) return InitialisationRun(run);
  if (line.reportRun) return ReportRun(run);
  return CountingRun(run);
}

// TroubleExitCode of the control file, else the one TALY_TROUBLE_EXIT_CODE gives
// (how a service turns it on for every control file); false, with its message,
// for a value that is not 0 or 2-125.
bool TakeTroubleExitCode(RunContext& run) {
  if (run.settings.TroubleExitCode != 0) return true;
  std::optional<std::string> variable = platform::GetEnvironment("TALY_TROUBLE_EXIT_CODE");
  if (!variable || variable->empty()) return true;
  int code = -1;
  auto [end, error] = std::from_chars(variable->data(), variable->data() + variable->size(), code);
  if (error != std::errc() || end != variable->data() + variable->size() || code == 1 || code < 0 || code > 125) {
    Print(Format("  Illegal TALY_TROUBLE_EXIT_CODE \"%s\" (must be 0 or 2-125)\n", variable->c_str()));
    return false;
  }
  run.settings.TroubleExitCode = static_cast<std::int16_t>(code);
  return true;
}

// A run that completed but skipped a log or a list, refused a name or left work
// pending ends with TroubleExitCode when it is set, so that cron sees it.
int RunChosenMode(RunContext& run, const CommandLine& line) {
  int code = ModeExitCode(run, line);
  if (code != 0 || run.settings.TroubleExitCode == 0 || !run.trouble.Any()) return code;
  return run.settings.TroubleExitCode;
}

}  // namespace

int RunProgram(const std::string& programPath, const std::vector<std::string>& arguments) {
  platform::DirectoryIndexScope directoryIndex;  // each directory is read once a run
  CommandLine line = ParseCommandLine(arguments, DefaultControlFile(programPath));
  // --version prints its line alone, for scripts that read it.
  if (!line.versionRequested) platform::WriteConsole(kBanner);
  if (!TakeInstanceMarker(platform::InstanceLockScope::Global, std::string())) return 1;
  if (line.illegal) {
    Print(Format("\nIllegal command line switch: \"%s\"\n", line.illegalArgument.c_str()));
    Print(kSwitchesHint);
    return 1;
  }
  if (line.versionRequested) {
    platform::WriteConsole(kVersionLine);
    return 0;
  }
  if (line.helpRequested) {
    platform::WriteConsole(HelpText());
    return 0;
  }
  if (!TakeInstanceMarker(platform::InstanceLockScope::PerControlFile, line.controlFile)) return 1;
  RunContext run;
  run.flags = line.flags;
  run.controlFile = line.controlFile;
  run.runArguments = line.runArguments;
  if (!ReadSettings(run, line.controlFile) || !TakeTroubleExitCode(run)) return 1;
  if (platform::HasPriorityControl()) platform::SetProcessPriority(run.settings.Priority);
  if (!OpenActivityLog(run) || !OpenUploadLog(run)) return 1;
  return RunChosenMode(run, line);
}

}  // namespace taly
