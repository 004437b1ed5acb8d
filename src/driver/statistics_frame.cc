// Messages around the statistics file.
#include "driver/statistics_frame.h"

#include "lists/text_format.h"
#include "platform/errors.h"

namespace taly {

void ReportDamagedCopy(RunContext& run, const std::string& damage, const std::string& copy, bool copyIsNew) {
  if (damage.empty()) return;
  // Needs Statistics to be set; WriteStatistics checks that before it calls.
  const std::string& path = *run.settings.Statistics;
  if (copy.empty()) {
    Print(Format("  No copy of the damaged stat file could be kept (%s)\n", platform::LastErrorText().c_str()));
    run.LogLine(Format("TALY No copy of damaged stat file %s could be kept, rc=%d", path.c_str(),
                       platform::LastErrorNumber()),
                ActivityLog::kError);
    return;
  }
  const char* how = copyIsNew ? "kept as" : "already kept as";
  Print(Format("  Damaged stat file %s %s\n", how, copy.c_str()));
  run.LogLine(Format("TALY Damaged stat file %s %s %s", path.c_str(), how, copy.c_str()), ActivityLog::kWarning);
}

// True lets the run go on, though the table may be empty or hold only part of the file; each false
// comes from EndRun, which has already closed the activity log.
bool ReadStatistics(RunContext& run, StatTable& stats, const std::string& endMessage) {
  if (!run.settings.Statistics) return true;
  const std::string& path = *run.settings.Statistics;
  Print("\xfe Reading statistics...\n");
  run.LogLine(Format("TALY Opening statistics file: %s", path.c_str()), ActivityLog::kProgress);
  StatReadResult result = stats.ReadStatFile(path);
  // Kept at once, before a message printed or logged below can replace the system's last error.
  int error = platform::LastErrorNumber();
  switch (result) {
    case kStatNoMemory:
      return EndRun(run, "  Error allocating memory!\n", "TALY Couldn't allocate enough memory", endMessage);
    case kStatOldVersion:
      Print("  Incompatible/old stat file - creating new one\n");
      run.LogLine("TALY Incompatible/old stat file - creating new one", ActivityLog::kWarning);
      return true;
    // With no file there are no entries to lose, so the run starts from an empty table. A file
    // that exists but cannot be read ends the run instead, since a table written back later would
    // lack its entries.
    case kStatMissing:
      Print("  Couldn't open stat file - creating new one\n");
      run.LogLine("TALY Couldn't open stat file - creating new one", ActivityLog::kWarning);
      return true;
    case kStatUnreadable:
      return EndRun(run,
                    Format("  Can't open stat file %s (%s) - left alone, aborting!\n", path.c_str(),
                           HostAndReason(path, platform::LastErrorText()).c_str()),
                    Format("TALY Couldn't open stat file %s, rc=%d - stat file left alone", path.c_str(), error),
                    endMessage);
    // The run goes on with a partial table. The copy of the damaged file is not named here but in
    // WriteStatistics, once the table has been written.
    case kStatDamaged:
      Print(Format("  Damaged stat file (%s) - continuing with the entries before the damage\n",
                   stats.DamageDescription().c_str()));
      run.LogLine(Format("TALY Damaged stat file %s (%s), continuing with the entries before the damage",
                         path.c_str(), stats.DamageDescription().c_str()),
                  ActivityLog::kWarning);
      return true;
    // Unlike plain damage this ends the run: with no name for a copy, writing the table back would
    // lose whatever lies behind the damage.
    case kStatDamagedNoCopy:
      return EndRun(run,
                    Format("  Damaged stat file (%s) and no name is left for a copy (%s) - left alone, aborting!\n",
                           stats.DamageDescription().c_str(), platform::LastErrorText().c_str()),
                    Format("TALY Damaged stat file %s (%s), no name left for a copy, rc=%d - stat file left alone",
                           path.c_str(), stats.DamageDescription().c_str(), error),
                    endMessage);
    // Goes on without a message, as after a good read. A new failing StatReadResult needs a case
    // of its own, or it would pass for success here.
    default:
      return true;
  }
}

bool WriteStatistics(RunContext& run, StatTable& stats) {
  if (!run.settings.Statistics) return true;
  Print("\xfe Writing statistics...\n");
  run.LogLine("TALY Writing statistics back to disk", ActivityLog::kProgress);
  bool written = stats.WriteStatFile(true) == kStatWritten;
  // Taken before ReportDamagedCopy, whose own output could change the last error and so give the
  // failure below a wrong reason.
  std::string reason = platform::LastErrorText();
  // Reported whether or not the write succeeded, so the sysop learns of the copy even when the
  // table was not saved. It writes nothing when the file was undamaged.
  ReportDamagedCopy(run, stats.DamageDescription(), stats.DamagedCopyPath(), stats.DamagedCopyIsNew());
  if (written) return true;
  const std::string& path = *run.settings.Statistics;
  Print("  Error writing statistics!\n" + FailedFileLine(path, reason));
  run.LogLine("TALY Error writing statistics - stat file was not updated and may be damaged. " + FailedFile(path, reason),
              ActivityLog::kError);
  // The log stays open, unlike after a failed read, so the caller can still write lines and must
  // close it.
  return false;
}

// Empty buckets get their line too, and the Debug setting is not looked at here: that is left to
// the caller and the log.
void DumpStatBuckets(const StatTable& stats, RunLog& log) {
  for (int b = 0; b < StatTable::kBuckets; ++b)
    log.LogLine(Format("TALY [Debug] Bucket %d is filled with %d elements", b, static_cast<int>(stats.Bucket(b).size())),
                RunLog::kDebug);
}

}  // namespace taly
