// Report output files written through a replacement file, so that the BBS never
// shows half a report while a new one is being written.
#include "stats/report_output.h"

namespace taly {

bool ReportOutput::Begin(const std::string& path) {
  begun_ = file_.Begin(path);
  failed_ = false;
  return begun_;
}

void ReportOutput::Line(std::string_view text) {
  if (!begun_) return;
  // The line end is written as bytes: the outputs are DOS text files on every host.
  if (!file_.Write(text) || !file_.Write("\r\n")) failed_ = true;
}

void ReportOutput::Lines(const StringList& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) Line(lines.Text(i));
}

void ReportOutput::Flush() {
  if (begun_ && !file_.Flush()) failed_ = true;
}

bool ReportOutput::Commit() {
  if (!begun_) return false;
  begun_ = false;
  if (failed_) {
    file_.Abandon();
    return false;
  }
  return file_.Commit();
}

}  // namespace taly
