// The report run: the frame around the Top Files report.
#include "driver/report_descriptions.h"
#include "driver/run_modes.h"
#include "lists/text_format.h"
#include "platform/errors.h"
#include "stats/top_files_report.h"

namespace taly {
namespace {

// Writes the report; false when the run ended on a failure, which is reported.
bool WriteReport(RunContext& run) {
  const Settings& s = run.settings;
  const std::string end = "TALY End.";
  // The HTML page alone is an output too; the message names the two of old.
  // With a history, the report needs no stat file.
  if ((!s.BBSOut && !s.TextOut && !s.HtmlOut) || (!s.Statistics && !s.History)) {
    return EndRun(run, "  TextOut and BBSOut or Statfile not defined in taly.ctl\n",
                  "TALY TextOut and BBSOut or Statfile not defined in taly.ctl", end);
  }
  ListDescriptions descriptions(s);
  std::string periodOutput;
  ReportResult result = RunTopFilesReport(s, run.flags, &descriptions, &periodOutput);
  int error = platform::LastErrorNumber();
  std::string reason = platform::LastErrorText();
  if (result <= kReportWritten) return true;
  // The error report's reason names the file both ways.
  auto failed = [&](const char* text, const std::optional<std::string>& path) {
    return std::string(text) + ": " + FailedFile(path.value_or(""), reason) + "\n";
  };
  switch (result) {
    case kReportNoMemory:
      return EndRun(run, "  Error allocating memory!\n", "TALY Couldn't allocate enough memory", end);
    case kReportBBSOutFailed:
      return EndRun(run, failed("  Couldn't write BBS output file", s.BBSOut),
                    Format("TALY Error creating %s (rc=%d)", s.BBSOut.value_or("").c_str(), error), end);
    case kReportTextOutFailed:
      return EndRun(run, failed("  Couldn't write text output file", s.TextOut),
                    Format("TALY Error creating %s (rc=%d)", s.TextOut.value_or("").c_str(), error), end);
    case kReportHtmlOutFailed:
      return EndRun(run, failed("  Couldn't write HTML output file", s.HtmlOut),
                    Format("TALY Error creating %s (rc=%d)", s.HtmlOut.value_or("").c_str(), error), end);
    case kReportHistoryDamaged:
      return EndRun(run, Format("  Error reading the history %s (%s)\n", s.History->c_str(), reason.c_str()),
                    Format("TALY Damaged history %s (%s)", s.History->c_str(), reason.c_str()), end);
    case kReportPeriodOutFailed:
      return EndRun(run, failed("  Couldn't write a Recent or Month output file", periodOutput),
                    Format("TALY Error creating %s (rc=%d)", periodOutput.c_str(), error), end);
    default:
      if (s.History) {
        return EndRun(run, failed("  Error reading from the history", s.History),
                      Format("TALY Couldn't read the history %s, rc=%d", s.History->c_str(), error), end);
      }
      return EndRun(run, "  Error reading from stat file\n",
                    Format("TALY Non existing or incompatible stat file (%s, rc=%d)", s.Statistics->c_str(), error),
                    end);
  }
}

}  // namespace

int ReportRun(RunContext& run) {
  Print("\xfe Creating statistics output\n");
  run.LogLine("TALY Creating statistics output...", ActivityLog::kProgress);
  if (!WriteReport(run)) return 1;
  Print("\xfe Cleaning up, done!\n\n");
  run.Close("TALY End.");
  return 0;
}

}  // namespace taly
