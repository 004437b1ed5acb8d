// A small harness for the scanner tests: a drive C: in a temporary directory, the
// settings of a typical system, and one call that scans a log and writes what the
// scan leaves behind, as a counting run does.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "logscan/scan_log.h"
#include "support/recording_run_log.h"
#include "support/test_files.h"

namespace taly {

// Shows a scan's outcome in a failed expectation.
inline void PrintTo(const ScanLogOutcome& outcome, std::ostream* out) {
  *out << "result " << static_cast<int>(outcome.result) << ", count " << outcome.count;
}

// Writes what a scan left pending, as a run's journal would: every position file
// (each through a complete temporary file) and the upload lines, appended to the
// open upload log when there is one.
void CommitPendingWrites(const PendingWrites& pending, platform::AppendFile* uploadLog);

}  // namespace taly

namespace taly::testing {

// What one scan gave.
struct ScanOutcome {
  ScanLogOutcome scan;
  std::vector<std::string> names;  // the names this scan appended
  PendingWrites pending;
};

// The outcome of a scan that appended count names, and of one that ended in failure.
inline ScanLogOutcome Counted(int count) { return {ScanLogResult::Scanned, count}; }
inline ScanLogOutcome Failed(ScanLogResult failure) { return {failure, 0}; }

class ScanHarness {
 public:
  // MailerString "Sent", then the built-in "DL-"; a run log that records its lines.
  ScanHarness();

  // Scans a log into the harness's download list and commits the pending writes.
  ScanOutcome Scan(const std::string& log = "c:\\bbs.log", const ScanTuning& tuning = ScanTuning{});
  // Scans without writing anything.
  ScanOutcome ScanOnly(const std::string& log = "c:\\bbs.log", const ScanTuning& tuning = ScanTuning{});

  // Host path of a name on drive C:.
  std::string Host(const std::string& name) const { return dir / name; }
  void Write(const std::string& name, const std::string& bytes) const { WriteHostFile(Host(name), bytes); }
  void Append(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const { return ReadHostFile(Host(name)).value_or("<missing>"); }
  // A text file with its line ends as "\n", whatever the platform writes.
  std::string ReadText(const std::string& name) const;
  // How often a message stands in the run log so far.
  int LogCount(const std::string& message) const;

  TempDriveC dir;
  Settings settings;
  RunFlags flags;
  RecordingRunLog activity;
  StringList downloads;
  SentDays* days = nullptr;  // set: the scans note the day of each name there
  CivilDay today = 0;
};

}  // namespace taly::testing
