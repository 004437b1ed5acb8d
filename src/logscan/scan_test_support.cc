// The scanner test harness.
#include "logscan/scan_test_support.h"

#include <string>

#include "logscan/position_memory_test_support.h"

namespace taly {

// Results of the position writes are not looked at; a test learns from the scan's outcome whether
// a position could be written. Without an upload log the upload lines stay in pending.
void CommitPendingWrites(const PendingWrites& pending, platform::AppendFile* uploadLog) {
  for (const PendingWrites::Position& position : pending.positions) {
    WritePositionFile(position.path, LogPosition{position.offset, position.line});
  }
  if (uploadLog == nullptr || pending.uploadLines.empty()) return;
  uploadLog->Write(pending.uploadLines);
  uploadLog->Flush();
}

}  // namespace taly

namespace taly::testing {

// The order matters: FirstSearchStringMatch tries the strings in list order, so "Sent" wins over
// an earlier "DL-" in the same line.
ScanHarness::ScanHarness() {
  settings.MailerString.Append("Sent");
  settings.MailerString.Append("DL-");
}

ScanOutcome ScanHarness::ScanOnly(const std::string& log, const ScanTuning& tuning) {
  ScanOutcome outcome;
  // The download list grows over all scans of a harness; the size before the scan marks where this
  // scan's names begin.
  std::size_t before = downloads.size();
  ScanContext context{settings, flags, &activity, platform::NameLimits()};
  context.days = days;
  context.today = today;
  outcome.scan = ScanLog(log, downloads, context, outcome.pending, tuning);
  for (std::size_t i = before; i < downloads.size(); ++i) outcome.names.emplace_back(downloads.Text(i));
  return outcome;
}

ScanOutcome ScanHarness::Scan(const std::string& log, const ScanTuning& tuning) {
  ScanOutcome outcome = ScanOnly(log, tuning);
  CommitPendingWrites(outcome.pending, nullptr);
  return outcome;
}

void ScanHarness::Append(const std::string& name, const std::string& bytes) const {
  // The whole file is written anew, and a missing one counts as empty.
  Write(name, ReadHostFile(Host(name)).value_or("") + bytes);
}

std::string ScanHarness::ReadText(const std::string& name) const {
  std::string text = Read(name);
  std::erase(text, '\r');
  return text;
}

int ScanHarness::LogCount(const std::string& message) const {
  int count = 0;
  for (const RecordedLine& line : activity.lines) {
    // One recorded line may hold the message several times. The total covers the harness's whole
    // life, so tests compare running sums.
    for (std::size_t at = line.message.find(message); at != std::string::npos; at = line.message.find(message, at + 1))
      ++count;
  }
  return count;
}

}  // namespace taly::testing
