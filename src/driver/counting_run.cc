// The counting run: an interrupted run finished first, logs scanned, the area
// configuration loaded, the download list cleaned, sorted and tallied, and then,
// through the run's journal, each list rewritten with its raises, the totals of
// the lists done added to the statistics, the positions and upload lines written.
#include <map>
#include <utility>

#include "areas/area_database.h"
#include "areas/maxfiles_index.h"
#include "counters/path_origin.h"
#include "driver/area_load_messages.h"
#include "driver/download_names.h"
#include "driver/download_phase.h"
#include "driver/run_commit.h"
#include "driver/run_modes.h"
#include "driver/send_fold.h"
#include "driver/statistics_frame.h"
#include "driver/tic_pairs.h"
#include "lists/civil_day.h"
#include "lists/name_runs.h"
#include "lists/send_tally.h"
#include "lists/sent_days.h"
#include "lists/text_case.h"
#include "lists/text_format.h"
#include "logscan/scan_log.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/instance_lock.h"
#include "stats/stat_table.h"

namespace taly {
namespace {

std::string ProcessedEnd(const RunContext& run) { return Format("TALY End. %ld files processed", run.filesProcessed); }

void DebugElementCount(RunContext& run) {
  run.DebugLine(Format("TALY [Debug] There are currently %ld dynamic list elements", ListElementCount()));
}

// Reports a log that was skipped, with the last error's number and text.
void ReportSkippedLog(RunContext& run, const std::string& path, ScanLogResult result, int error,
                      const std::string& reason) {
  std::string positions = PositionFileName(path);
  if (result != ScanLogResult::Scanned) run.trouble.skippedLog = true;
  switch (result) {
    case ScanLogResult::LogUnopenable:
      Print(Format("unable to open%s, skipped\n", RelativePathNote(path).c_str()) + FailedFileLine(path, reason));
      run.LogLine(Format("TALY Couldn't open %s, rc=%d", path.c_str(), error), ActivityLog::kError);
      return;
    case ScanLogResult::PositionUnreadable:
      Print(Format("position file %s can't be read (%s), skipped\n", positions.c_str(),
                   HostAndReason(positions, reason).c_str()));
      run.LogLine(Format("TALY Couldn't read position file %s, rc=%d - %s skipped", positions.c_str(), error,
                         path.c_str()),
                  ActivityLog::kError);
      return;
    case ScanLogResult::PositionUnwritable:
      Print(Format("position file %s can't be written (%s), skipped\n", positions.c_str(),
                   HostAndReason(positions, reason).c_str()));
      run.LogLine(Format("TALY Couldn't write position file %s, rc=%d - %s skipped", positions.c_str(), error,
                         path.c_str()),
                  ActivityLog::kError);
      return;
    case ScanLogResult::Scanned:
      return;
  }
}

// Reports the outcome of one log and gives its count (0 for a skipped log).
long ReportScan(RunContext& run, const std::string& path, ScanLogOutcome scan, int error, const std::string& reason) {
  if (scan.result != ScanLogResult::Scanned) {
    ReportSkippedLog(run, path, scan.result, error, reason);
    return 0;
  }
  Print(Format("%d files\n", scan.count));
  run.LogLine(Format("TALY %d files processed", scan.count), ActivityLog::kProgress);
  DebugElementCount(run);
  return scan.count;
}

// The position files of the logs read so far, by their spelling key: the file
// as named first and the log it belongs to.
using PositionFileUsers = std::map<std::string, std::pair<std::string, std::string>>;

// Whether a log is left out of this scan, with its lines: two logs sharing one
// position file would overwrite each other's memory, so only the first of them
// is read; a log whose position file still waits for an earlier run's bytes
// would be counted again from the old position.
bool LeftOut(RunContext& run, const std::string& path, PositionFileUsers& logOfPositionFile,
             const RunCommit& commit) {
  const std::string positions = PositionFileName(path);
  auto [slot, fresh] = logOfPositionFile.emplace(PathSpellingKey(positions), std::make_pair(positions, path));
  if (!fresh) {
    run.trouble.skippedLog = true;
    const auto& [shared, first] = slot->second;
    Print(Format("skipped, shares its position file %s with %s\n", shared.c_str(), first.c_str()));
    run.LogLine(Format("TALY %s shares its position file %s with %s, skipped", path.c_str(), shared.c_str(),
                       first.c_str()),
                ActivityLog::kError);
    return true;
  }
  if (!commit.PositionPending(positions)) return false;
  run.trouble.skippedLog = true;
  run.trouble.leftPending = true;
  Print(Format("skipped, its position file %s is still pending\n", positions.c_str()));
  run.LogLine(Format("TALY Position file %s is still pending - %s skipped", positions.c_str(), path.c_str()),
              ActivityLog::kWarning);
  return true;
}

// Scans one log into the tally, folding its names as the scan takes them.
ScanLogOutcome ScanLogFolded(RunContext& run, const std::string& path, ScanContext& context, SentDays* days,
                             PendingWrites& pending, SendTally& tally) {
  StringList names;
  SentDays logDays;
  LogSendFold fold(run.settings, days != nullptr);
  SentDays* ofLog = days != nullptr ? &logDays : nullptr;
  context.days = ofLog;
  context.takeBatch = [&fold](StringList& list, SentDays* batchDays) { fold.TakeBatch(list, batchDays); };
  ScanLogOutcome scan = ScanLog(path, names, context, pending);
  context.takeBatch = nullptr;
  context.days = days;  // not left on logDays, which goes with this call
  if (scan.result != ScanLogResult::Scanned) return scan;  // what was taken goes with the fold
  fold.Finish(names, ofLog);
  tally.Merge(std::move(fold.tally()));
  return scan;
}

// Scans every log of LogList, noting where each log's names end, once the
// temporary files of killed runs are gone from beside its position file. With a
// tally (not null) the names are folded into it instead of kept on downloads.
void ScanLogs(RunContext& run, StringList& downloads, SentDays* days, LogEnds& logEnds, PendingWrites& pending,
              RunCommit& commit, SendTally* tally) {
  ScanContext context{run.settings, run.flags, run.Log(), platform::NameLimits()};
  context.days = days;
  context.today = Today();
  PositionFileUsers logOfPositionFile;
  for (const ListItem& item : run.settings.LogList) {
    std::string path(item.text);
    Print(Format("\xfe Parsing %s ", path.c_str()));
    run.LogLine(Format("TALY Parsing log: %s", path.c_str()), ActivityLog::kProgress);
    if (LeftOut(run, path, logOfPositionFile, commit)) continue;
    commit.RemoveLeftoversBeside(PositionFileName(path));
    ScanLogOutcome scan = tally != nullptr ? ScanLogFolded(run, path, context, days, pending, *tally)
                                           : ScanLog(path, downloads, context, pending);
    logEnds.push_back(downloads.size());
    run.filesProcessed += ReportScan(run, path, scan, platform::LastErrorNumber(), platform::LastErrorText());
  }
}

bool LoadAreaConfiguration(RunContext& run, AreaDatabase& areas) {
  const Settings& s = run.settings;
  if (s.FArea || s.AsciiAreaFile) {
    Print("\xfe Reading area config\n");
    run.LogLine("TALY Reading area configuration into memory", ActivityLog::kProgress);
  }
  AreaLoadResult result = areas.LoadAreas(s.FArea, s.AsciiAreaFile, false);
  if (result == kAreasLoaded) return true;
  return EndRunOnAreaLoadFailure(run, AreaLoadingRun::kCounting, result, areas.DamageDescription());
}

bool LoadMaxFiles(RunContext& run, MaxFilesIndex& index) {
  if (!run.settings.MaxFilesIdx) return true;
  const std::string& path = *run.settings.MaxFilesIdx;
  Print("\xfe Opening maxfiles.idx\n");
  run.LogLine("TALY Reading maxfiles.idx into memory", ActivityLog::kProgress);
  int result = index.LoadMaxFilesIndex(path);
  int error = platform::LastErrorNumber();
  if (result == kMaxFilesNoMemory)
    return EndRun(run, "  Error allocating memory!\n", "TALY Couldn't allocate enough memory", "TALY End.");
  if (result != kMaxFilesLoaded) {
    return EndRun(run, "  Couldn't open maxfiles.idx: " + FailedFile(path, platform::LastErrorText()) + "\n",
                  Format("TALY Couldn't open \"%s\", rc=%d", path.c_str(), error), "TALY End.");
  }
  return true;
}

// Ends the run when there was nothing to count; the positions and upload lines
// are written through the journal, the stat file is left alone.
int NothingToDo(RunContext& run, const PendingWrites& pending, RunCommit& commit) {
  bool applied = commit.Apply(pending);
  commit.ReportPending();
  if (run.flags.ShowTruthLine) Print("\xfe The truth is out there. I want to believe.\n");
  Print("\xfe Nothing to do!\n\n");
  DebugElementCount(run);
  run.Close(ProcessedEnd(run));
  return applied ? 0 : 1;
}

// Ends a run whose journal could not be written: nothing was changed.
int EndUnchanged(RunContext& run) {
  run.Close(ProcessedEnd(run));
  return 1;
}

StringList PrepareDownloads(RunContext& run, StringList downloads, const LogEnds& logEnds, SentDays* days) {
  if (run.settings.IgnoreTic) DropTicCompanions(downloads, run.settings.TicFile, logEnds, days);
  DropTicNames(downloads, days);
  return ConfineDownloadNames(run, std::move(downloads), days);
}

// Hands the runs of the tally's names to count to the phase, in byte order,
// once the names are confined; the tally then stands for the sends it kept.
void TakeTalliedRuns(RunContext& run, SendTally& tally, DownloadPhase& phase) {
  ConfineTallyNames(run, tally);
  tally.standIns().Set(static_cast<long>(tally.Sends()));
  run.LogLine("TALY Sorting downloads", ActivityLog::kProgress);
  phase.ReserveRuns(tally.size());
  tally.TakeSortedRuns([&phase](NameRun named) { phase.TakeRun(std::move(named)); });
  tally.ReleaseNames();  // the phase holds them now
}

// The runs of equal names to count, in byte order (the distinct names sorted, not
// every download), or as they stand on the list with "ns".
std::vector<NameRun> RunsToCount(RunContext& run, const StringList& downloads, const SentDays* days) {
  if (run.flags.NoSort) return AdjacentRuns(downloads, days);
  run.LogLine("TALY Sorting downloads", ActivityLog::kProgress);
  return SortedRuns(downloads, days);
}

void FinishRun(RunContext& run, StatTable& stats, AreaDatabase& areas, MaxFilesIndex& maxFiles,
               std::time_t phaseStart, RunCommit& commit) {
  if (run.settings.LogFile && run.settings.Debug && run.settings.Statistics) {
    const StatTable* written = commit.StatTableWritten();
    DumpStatBuckets(written != nullptr ? *written : stats, run.log);
  }
  commit.ReportStatistics();
  commit.ReportPending();
  if (run.flags.ShowTruthLine) Print("\xfe The truth is out there. I want to believe.\n");
  Print("\xfe Cleaning up, done!\n\n");
  run.DebugLine("TALY [Debug] Deallocating used memory");
  areas.FreeAreas();
  maxFiles.FreeMaxFilesIndex();
  if (platform::InstanceLockKind() == platform::InstanceLockScope::Global) {
    run.DebugLine("TALY [Debug] Closing Event Semaphore");
    platform::ReleaseInstanceLock();
  }
  std::time_t phaseEnd = platform::Now();
  DebugElementCount(run);
  unsigned long seconds = static_cast<unsigned long>(phaseEnd - phaseStart + 1);
  unsigned long rate = static_cast<unsigned long>(run.filesProcessed) / (seconds == 0 ? 1 : seconds);
  run.Close(Format("TALY End. %ld files processed (%ld files/s)", run.filesProcessed, static_cast<long>(rate)));
}

}  // namespace

int CountingRun(RunContext& run) {
  run.uploadLog.Close();  // opened to prove it can be; its lines go in through the journal
  RunCommit commit(run);
  if (!commit.FinishInterruptedRun(ProcessedEnd(run))) return 1;
  StatTable stats;
  if (!ReadStatistics(run, stats, ProcessedEnd(run)) || !commit.PendingWorkFits(ProcessedEnd(run))) return 1;
  StringList downloads;
  SentDays sentDays;  // kept only for the download history
  SentDays* days = run.settings.History ? &sentDays : nullptr;
  LogEnds logEnds;
  PendingWrites pending;
  // Sorted, the runs do not depend on where the sends stand: they are tallied
  // as the logs are read. Unsorted, adjacent sends make the runs.
  SendTally tally(days != nullptr);
  SendTally* folding = run.flags.NoSort ? nullptr : &tally;
  ScanLogs(run, downloads, days, logEnds, pending, commit, folding);
  if (run.filesProcessed == 0) return NothingToDo(run, pending, commit);
  AreaDatabase areas;
  MaxFilesIndex maxFiles;
  if (!LoadAreaConfiguration(run, areas) || !LoadMaxFiles(run, maxFiles)) return 1;
  Print("\xfe Scanning FILES.BBS\n");
  std::time_t phaseStart = platform::Now();
  run.LogLine("TALY Preprocessing downloads", ActivityLog::kRoutine);
  StringList prepared;  // the names the runs point to, without a tally
  DownloadPhase phase(run, areas, run.settings.MaxFilesIdx ? &maxFiles : nullptr, run.settings.Statistics.has_value());
  if (folding != nullptr) {
    TakeTalliedRuns(run, tally, phase);
  } else {
    prepared = PrepareDownloads(run, std::move(downloads), logEnds, days);
    phase.TakeRuns(RunsToCount(run, prepared, days));
  }
  phase.PrepareAll(commit);
  // Past the last fatal check: the journal holds every change before any is made.
  if (!commit.Apply(pending)) return EndUnchanged(run);
  phase.ReportAll(commit);
  FinishRun(run, stats, areas, maxFiles, phaseStart, commit);
  return 0;
}

}  // namespace taly
