// The report run: the frame around the Top Files report.
#include "driver/run_modes.h"
#include "lists/text_format.h"
#include "platform/errors.h"
#include "stats/top_files_report.h"

namespace taly {
namespace {

int EndFatally(RunContext& run, const std::string& logLine) {
  run.LogLine(logLine, ActivityLog::kError);
  run.Close("TALY End.");
  return 1;
}

}  // namespace

int ReportRun(RunContext& run) {
  const Settings& s = run.settings;
  Print("\xfe Creating statistics output\n");
  run.LogLine("TALY Creating statistics output...", ActivityLog::kProgress);
  // The HTML page alone is an output too; the message names the two of old.
  if ((!s.BBSOut && !s.TextOut && !s.HtmlOut) || !s.Statistics) {
    Print("  TextOut and BBSOut or Statfile not defined in taly.ctl\n");
    return EndFatally(run, "TALY TextOut and BBSOut or Statfile not defined in taly.ctl");
  }
  ReportResult result = RunTopFilesReport(s, run.flags);
  int error = platform::LastErrorNumber();
  if (result <= kReportWritten) {
    Print("\xfe Cleaning up, done!\n\n");
    run.Close("TALY End.");
    return 0;
  }
  switch (result) {
    case kReportNoMemory:
      Print("  Error allocating memory!\n");
      return EndFatally(run, "TALY Couldn't allocate enough memory");
    case kReportBBSOutFailed:
      ErrorReport("  Couldn't write BBS output file");
      return EndFatally(run, Format("TALY Error creating %s (rc=%d)", s.BBSOut.value_or("").c_str(), error));
    case kReportTextOutFailed:
      ErrorReport("  Couldn't write text output file");
      return EndFatally(run, Format("TALY Error creating %s (rc=%d)", s.TextOut.value_or("").c_str(), error));
    case kReportHtmlOutFailed:
      ErrorReport("  Couldn't write HTML output file");
      return EndFatally(run, Format("TALY Error creating %s (rc=%d)", s.HtmlOut.value_or("").c_str(), error));
    default:
      Print("  Error reading from stat file\n");
      return EndFatally(run, Format("TALY Non existing or incompatible stat file (%s, rc=%d)", s.Statistics->c_str(),
                                    error));
  }
}

}  // namespace taly
