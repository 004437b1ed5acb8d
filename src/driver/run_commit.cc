// The journal steps of the counting run: finishing an interrupted run, building
// and applying this run's journal, and their lines.
#include "driver/run_commit.h"

#include <algorithm>
#include <optional>

#include "driver/recovery_messages.h"
#include "driver/statistics_frame.h"
#include "lists/text_case.h"
#include "lists/text_format.h"
#include "logscan/position_memory.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/replacement_file.h"
#include "platform/replacement_leftovers.h"

namespace taly {
namespace {

bool SameFile(const std::string& a, const std::string& b) { return PathSpellingKey(a) == PathSpellingKey(b); }

// The time since which work has waited, for the closing line; empty for none.
std::string WaitingText(std::int64_t since) {
  return since == 0 ? std::string() : RunTimeText(platform::ToLocalTime(static_cast<std::time_t>(since)));
}

const PartReport* FindPart(const RecoveryReport& report, PartKind kind, const std::string& path) {
  for (const PartReport& part : report.parts) {
    if (part.kind == kind && (path.empty() || part.path == path)) return &part;
  }
  return nullptr;
}

// Where the journal and the initialisation mark are kept: the control file's
// StateDir, else the directory TALY_STATE_DIR names, else beside the control file
// (empty).
std::string StateDirectoryOf(const RunContext& run) {
  if (run.settings.StateDir && !run.settings.StateDir->empty()) return *run.settings.StateDir;
  std::optional<std::string> variable = platform::GetEnvironment("TALY_STATE_DIR");
  return variable ? *variable : std::string();
}

bool CarriesTotals(const JournalList& list) {
  return std::any_of(list.tallies.begin(), list.tallies.end(),
                     [](const JournalTally& tally) { return !tally.statName.empty(); });
}

bool CarriesDays(const JournalList& list) {
  return std::any_of(list.tallies.begin(), list.tallies.end(),
                     [](const JournalTally& tally) { return !tally.historyName.empty() && !tally.days.empty(); });
}

}  // namespace

RunCommit::RunCommit(RunContext& run)
    : run_(run),
      journalPath_(JournalPathFor(run.controlFile, StateDirectoryOf(run))),
      runTime_(platform::Now()),
      listEditor_(run.settings) {}

void RunCommit::Show(const RecoveryLine& line) {
  Print(line.console);
  run_.LogLine(line.log, line.level);
}

bool RunCommit::FinishInterruptedRun(const std::string& endMessage) {
  RemoveLeftoversBeside(journalPath_);
  RunJournal found;
  std::string why;
  JournalRead read = ReadJournal(disk_, journalPath_, found, why);
  if (read == JournalRead::None) return true;
  if (read != JournalRead::Read) {
    Show(UnusableJournalLine(read, journalPath_, why, disk_.LastErrorNumber()));
    run_.Close(endMessage);
    return false;
  }
  std::string when = RunTimeText(platform::ToLocalTime(found.runTime));
  Show(FinishingLine(when));
  RemoveLeftoversOf(found);
  CounterListEditor lists(run_.settings);
  StatFileEditor stats;
  RecoveryReport report = FinishJournal(journalPath_, found, disk_, lists, stats);
  if (!stats.CopyPath().empty() && run_.settings.Statistics)
    ReportDamagedCopy(run_, stats.Damage(), stats.CopyPath(), stats.CopyIsNew());
  for (const RecoveryLine& line : RecoveryLines(report, when, journalPath_, WaitingText(found.waitingSince))) Show(line);
  carried_ = std::move(report.pending);
  return true;
}

bool RunCommit::PendingWorkFits(const std::string& endMessage) {
  const Settings& s = run_.settings;
  const char* what = nullptr;
  std::string waiting, named;
  if (carried_.stats && s.Statistics && !SameFile(carried_.stats->path, *s.Statistics)) {
    what = "totals";
    waiting = carried_.stats->path;
    named = *s.Statistics;
  } else if (carried_.upload && s.UploadLog && !SameFile(carried_.upload->path, *s.UploadLog)) {
    what = "upload lines";
    waiting = carried_.upload->path;
    named = *s.UploadLog;
  } else if (carried_.history && s.History && !SameFile(carried_.history->path, *s.History)) {
    what = "download days";
    waiting = carried_.history->path;
    named = *s.History;
  }
  if (what == nullptr) return true;
  Print(Format("  Pending %s wait for %s, not for %s - aborting!\n", what, waiting.c_str(), named.c_str()));
  run_.LogLine(Format("TALY Pending %s of %s wait for %s, not for %s - run ended", what, journalPath_.c_str(),
                      waiting.c_str(), named.c_str()),
               ActivityLog::kError);
  run_.Close(endMessage);
  return false;
}

bool RunCommit::PositionPending(const std::string& positionPath) const {
  return std::any_of(carried_.positions.begin(), carried_.positions.end(),
                     [&](const JournalPosition& position) { return SameFile(position.path, positionPath); });
}

void RunCommit::AddList(JournalList list, SplicedText newText, const std::vector<std::size_t>& merged) {
  merged_.resize(carried_.lists.size(), false);
  for (std::size_t part : merged) merged_[part] = true;
  listEditor_.Remember(list.path, list.before, list.after, std::move(newText));
  lists_.push_back(std::move(list));
}

// A run that adds nothing of its own leaves the pending work in the journal as
// the finishing of the interrupted run left it.
bool RunCommit::Apply(const PendingWrites& scan) {
  bool ownLists = !lists_.empty();
  RunJournal journal = BuildJournal(scan);
  bool ownWork = ownLists || journal.positions.size() > carried_.positions.size() ||
                 (journal.upload && (!carried_.upload || journal.upload->bytes != carried_.upload->bytes));
  if (!ownWork) return true;
  // A list's directory may hold thousands of files, and a counting run makes a
  // list's temporary file only once its journal is in place: such leftovers go
  // when the journal is found. So the list directories are looked at only when a
  // killed initialisation run may have left something there.
  if (platform::FileExists(InitialisationMarkPath(run_.controlFile, StateDirectoryOf(run_)))) {
    RemoveLeftoversOf(journal);
  } else {
    RemoveLeftoversBesideStatsAndPositions(journal);
  }
  if (!WriteJournal(disk_, journalPath_, journal)) {
    int error = disk_.LastErrorNumber();
    Print(Format("  Couldn't write the run journal %s (%s) - nothing changed, the next run counts these "
                 "downloads!\n",
                 journalPath_.c_str(), disk_.LastErrorText().c_str()));
    run_.LogLine(Format("TALY Couldn't write run journal %s, rc=%d - nothing changed", journalPath_.c_str(), error),
                 ActivityLog::kError);
    return false;
  }
  report_ = FinishJournal(journalPath_, std::move(journal), disk_, listEditor_, statEditor_);
  for (std::size_t i = 0; i < report_.parts.size(); ++i) {
    if (report_.parts[i].kind == PartKind::List) listPartOf_.emplace(report_.parts[i].path, i);
  }
  applied_ = true;
  return true;
}

// The work carried comes first in each part; the stat part is carried as it
// stands, since the totals of this run's lists join it as the lists are done.
RunJournal RunCommit::BuildJournal(const PendingWrites& scan) {
  RunJournal journal;
  journal.runTime = runTime_;
  journal.positions = carried_.positions;
  std::vector<JournalPosition> changed = ChangedPositions(scan);
  journal.positions.insert(journal.positions.end(), changed.begin(), changed.end());
  journal.upload = Upload(scan);
  merged_.resize(carried_.lists.size(), false);
  for (std::size_t i = 0; i < carried_.lists.size(); ++i) {
    if (!merged_[i]) journal.lists.push_back(carried_.lists[i]);
  }
  // This run's lists go into the journal as they are: a run of a million raises
  // keeps one copy of them.
  journal.lists.insert(journal.lists.end(), std::make_move_iterator(lists_.begin()),
                       std::make_move_iterator(lists_.end()));
  lists_.clear();
  journal.stats = Stats(journal.lists);
  journal.history = History(journal.lists);
  // Work carried from an earlier run has waited since that run, or since the
  // run it had itself carried it from.
  if (!carried_.Empty()) journal.waitingSince = carried_.waitingSince != 0 ? carried_.waitingSince : carried_.runTime;
  waitingSince_ = journal.waitingSince;
  return journal;
}

// A position file that holds its new bytes already is left as it is.
std::vector<JournalPosition> RunCommit::ChangedPositions(const PendingWrites& scan) {
  std::vector<JournalPosition> changed;
  for (const PendingWrites::Position& position : scan.positions) {
    std::string bytes = EncodePositionFile(LogPosition{position.offset, position.line});
    std::string current;
    if (ReadWhole(disk_, position.path, current) == platform::OpenResult::Ok && current == bytes) continue;
    changed.push_back({position.path, std::move(bytes)});
  }
  return changed;
}

// The upload lines as they stand in the file, behind the lines still pending;
// without those, with the upload log's size and the hash of its end as they are.
std::optional<JournalUpload> RunCommit::Upload(const PendingWrites& scan) {
  std::string lines = platform::TextFileBytes(scan.uploadLines);
  if (carried_.upload) {
    JournalUpload upload = *carried_.upload;
    if (run_.settings.UploadLog) upload.bytes += lines;
    return upload;
  }
  if (!run_.settings.UploadLog || lines.empty()) return std::nullopt;
  JournalUpload upload;
  upload.path = *run_.settings.UploadLog;
  std::string tail;
  std::uint64_t size = 0;
  if (ReadFileEnd(disk_, upload.path, tail, size) == platform::OpenResult::Ok) {
    upload.sizeBefore = size;
    upload.tailHash = Fnv1a64(tail);
  }
  upload.bytes = std::move(lines);
  return upload;
}

// A fresh stat part, when a list brings totals: the stat file as it is, nothing
// to add yet.
std::optional<JournalStats> RunCommit::Stats(const std::vector<JournalList>& lists) {
  if (carried_.stats) return carried_.stats;
  if (!run_.settings.Statistics || std::none_of(lists.begin(), lists.end(), CarriesTotals)) return std::nullopt;
  const std::string& path = *run_.settings.Statistics;
  std::string bytes;
  Fingerprint now = ReadWhole(disk_, path, bytes) == platform::OpenResult::Ok ? FingerprintOf(bytes) : kNoFile;
  return JournalStats{path, now, now, {}, {}};
}

// A fresh history part, when a list brings days: nothing to append yet. The
// history is not read: its lines are appended once the lists are done.
std::optional<JournalHistory> RunCommit::History(const std::vector<JournalList>& lists) {
  if (carried_.history) return carried_.history;
  if (!run_.settings.History || std::none_of(lists.begin(), lists.end(), CarriesDays)) return std::nullopt;
  return JournalHistory{.path = *run_.settings.History, .append = std::nullopt, .later = {}};
}

// The totals of each file in the history as the journal leaves it: the file's
// lines, the part's lines still to append and its later days.
std::map<std::string, std::uint64_t> RunCommit::HistoryTotals(const JournalHistory& history) {
  std::map<std::string, std::uint64_t> totals;
  std::string bytes;
  bool exists = ReadWhole(disk_, history.path, bytes) == platform::OpenResult::Ok;
  HistoryCursor lines(exists ? std::string_view(bytes) : std::string_view());
  HistoryRecord record;
  while (lines.Next(record)) totals[std::string(record.name)] += record.count;
  UploadCheck check;
  if (history.append && CheckAppendOnDisk(disk_, *history.append, check)) {
    // What is still missing of the lines, read as the end of a history.
    std::string missing = std::string(kHistoryHeader) + "\n";
    std::string_view rest = check.missing;
    if (rest.substr(0, missing.size()) == missing) rest.remove_prefix(missing.size());
    while (!rest.empty() && rest.front() == '\n') rest.remove_prefix(1);
    missing += rest;
    HistoryCursor appended(missing);
    while (appended.Next(record)) totals[std::string(record.name)] += record.count;
  }
  for (const HistoryEntry& entry : history.later) totals[entry.name] += entry.count;
  return totals;
}

bool RunCommit::RecordSeeds(const std::vector<AreaSeed>& seeds, CivilDay today) {
  if (!run_.settings.History || seeds.empty()) return true;
  RunJournal journal = carried_;
  journal.runTime = runTime_;
  if (!journal.history) journal.history = JournalHistory{.path = *run_.settings.History, .append = std::nullopt, .later = {}};
  std::map<std::string, std::uint64_t> totals = HistoryTotals(*journal.history);
  std::size_t before = journal.history->later.size();
  for (const AreaSeed& seed : seeds) {
    std::uint64_t& total = totals[seed.name];
    if (seed.value <= total) continue;
    journal.history->later.push_back(HistoryEntry{today, seed.area, seed.name, seed.value - total});
    total = seed.value;
  }
  if (journal.history->later.size() == before) return true;
  RemoveLeftoversBeside(journal.history->path);
  if (!WriteJournal(disk_, journalPath_, journal)) {
    Print(Format("  Couldn't write the run journal %s (%s) - the history is not seeded!\n", journalPath_.c_str(),
                 disk_.LastErrorText().c_str()));
    run_.LogLine(Format("TALY Couldn't write run journal %s, rc=%d - history not seeded", journalPath_.c_str(),
                        disk_.LastErrorNumber()),
                 ActivityLog::kError);
    return false;
  }
  report_ = FinishJournal(journalPath_, std::move(journal), disk_, listEditor_, statEditor_);
  applied_ = true;
  return true;
}

const PartReport* RunCommit::ListPending(const std::string& listPath) const {
  auto found = listPartOf_.find(listPath);
  if (found == listPartOf_.end()) return nullptr;
  const PartReport& part = report_.parts[found->second];
  return part.outcome == PartOutcome::Pending ? &part : nullptr;
}

void RunCommit::ReportStatistics() {
  if (!run_.settings.Statistics) return;
  Print("\xfe Writing statistics...\n");
  run_.LogLine("TALY Writing statistics back to disk", ActivityLog::kProgress);
  if (!statEditor_.CopyPath().empty())
    ReportDamagedCopy(run_, statEditor_.Damage(), statEditor_.CopyPath(), statEditor_.CopyIsNew());
  const PartReport* stats = FindPart(report_, PartKind::Stats, std::string());
  if (stats == nullptr || stats->outcome != PartOutcome::Pending) return;
  Print(Format("  Error writing statistics (%s), the totals stay pending!\n",
               FailedFile(stats->path, stats->reason).c_str()));
  run_.LogLine(Format("TALY Error writing statistics %s, rc=%d (%s) - the totals stay pending", stats->path.c_str(),
                      stats->error, stats->reason.c_str()),
               ActivityLog::kError);
}

// The lists of this run and the stat file have their own lines; a pending part
// carried unchanged was named when the interrupted run was finished.
void RunCommit::ReportPending() {
  RecoveryReport shown;
  std::string when = RunTimeText(platform::ToLocalTime(applied_ ? runTime_ : carried_.runTime));
  if (applied_) {
    for (const PartReport& part : report_.parts) {
      if (part.outcome == PartOutcome::AppliedToChanged) {
        Show(ChangedDuringRunLine(part.path));
        continue;
      }
      bool ownLine = part.kind == PartKind::Stats ||
                     (part.kind == PartKind::List && part.outcome == PartOutcome::Pending);
      bool worthALine = part.outcome == PartOutcome::Pending || part.outcome == PartOutcome::AppliedToChanged;
      if (worthALine && !ownLine) shown.parts.push_back(part);
    }
    shown.fate = report_.fate;
    shown.error = report_.error;
    shown.reason = report_.reason;
  } else if (!carried_.Empty()) {
    shown.fate = JournalFate::Rewritten;
  }
  if (shown.fate != JournalFate::Removed) run_.trouble.leftPending = true;
  std::int64_t since = applied_ ? waitingSince_ : carried_.waitingSince;
  for (const RecoveryLine& line : RecoveryLines(shown, when, journalPath_, WaitingText(since))) Show(line);
}

void RunCommit::RemoveLeftoversOf(const RunJournal& journal) {
  for (const JournalList& list : journal.lists) RemoveLeftoversBeside(list.path);
  RemoveLeftoversBesideStatsAndPositions(journal);
}

void RunCommit::RemoveLeftoversBesideStatsAndPositions(const RunJournal& journal) {
  if (journal.stats) RemoveLeftoversBeside(journal.stats->path);
  if (journal.history) RemoveLeftoversBeside(journal.history->path);
  for (const JournalPosition& position : journal.positions) RemoveLeftoversBeside(position.path);
}

void RunCommit::RemoveLeftoversBeside(const std::string& path) {
  if (!cleaned_.insert(PathSpellingKey(path)).second) return;
  int removed = 0;
  platform::RemoveReplacementLeftovers(path, removed);
  if (removed > 0) {
    run_.LogLine(Format("TALY Removed %d temporary files that an interrupted run left beside %s", removed,
                        path.c_str()),
                 ActivityLog::kProgress);
  }
}

bool RunCommit::MarkInitialisationAtWork() {
  platform::ReplacementFile mark;
  return mark.Begin(InitialisationMarkPath(run_.controlFile, StateDirectoryOf(run_))) && mark.Write("TALY initialisation run at work\r\n") &&
         mark.Commit();
}

void RunCommit::ClearInitialisationMark() {
  const std::string path = InitialisationMarkPath(run_.controlFile, StateDirectoryOf(run_));
  if (platform::FileExists(path)) platform::RemoveFile(path);
}

}  // namespace taly
