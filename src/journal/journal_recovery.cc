// The decisions on each part of a run journal and the finishing of a whole one.
#include "journal/journal_recovery.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "lists/line_proof.h"

namespace taly {
namespace {

// What a list part needs once its file has been looked at.
enum class ListState { Done, Write, Pending };

// How many times a file that another program keeps changing is worked out
// again from what it holds before it is left for a later run.
constexpr int kMostRounds = 4;

constexpr const char* kKeptChanging = "another program kept changing it while it was rewritten";

// One round of the lists on their way to being replaced together: the members
// to write, the list of each, and whether the journal must learn that list's
// new fingerprints before it is written.
struct ListBatch {
  std::vector<GroupMember> members;
  std::vector<std::size_t> listOfMember;
  std::vector<bool> settled;  // of each member: its fingerprints changed to the file's
};

PartReport PendingPart(PartKind kind, const std::string& path, int error, std::string reason) {
  return PartReport{kind, path, PartOutcome::Pending, error, std::move(reason)};
}

class Finisher {
 public:
  Finisher(const std::string& journalPath, RunJournal journal, JournalDisk& disk, ListEditor& lists,
           StatEditor& stats, HistoryEditor* history)
      : path_(journalPath),
        remaining_(std::move(journal)),
        disk_(disk),
        lists_(lists),
        stats_(stats),
        history_(history) {}

  RecoveryReport Run() {
    FinishLists();
    FinishStatsPart();
    FinishHistoryPart();
    FinishPositions();
    if (remaining_.upload && FinishUpload(*remaining_.upload)) remaining_.upload.reset();
    Close();
    return std::move(report_);
  }

 private:
  void FinishLists();
  std::vector<std::size_t> ListRound(const std::vector<std::size_t>& lists, bool lastRound,
                                     std::vector<PartReport>& parts, std::vector<ListState>& states);
  void SettleChangedLists(ListBatch& batch, std::vector<PartReport>& parts, std::vector<ListState>& states);
  ListState PrepareList(JournalList& list, PartReport& part, std::string& newBytes, bool& settled);
  void CreditDoneLists(std::vector<JournalStatUpdate>* later);
  bool ListsCarryTotals() const;
  void FinishStatsPart();
  bool FinishStats(JournalStats& stats);
  enum class StatsRound { Done, Pending, Changed };
  StatsRound StatsOnce(JournalStats& stats);
  bool ListsCarryHistory() const;
  void FinishHistoryPart();
  bool FinishHistory(JournalHistory& history);
  StatsRound HistoryOnce(JournalHistory& history);
  // The history's new bytes as the part would make them now.
  struct HistoryPlan {
    enum State { Unreadable, NothingToAdd, Refused, Ready } state = Unreadable;
    Fingerprint current;
    FileDecision decision = FileDecision::Done;
    std::vector<HistoryEntry> updates;
    std::string newBytes;
    std::string reason;
  };
  HistoryPlan PlanHistory(const JournalHistory& history);
  void PrepareHistory();
  // Writes the journal as it now stands; true when it is on disk.
  bool WriteJournalNow();
  void FinishPositions();
  bool FinishUpload(JournalUpload& upload);
  bool SettleUploadLog(JournalUpload& upload);
  bool ReadUploadCheck(const JournalUpload& upload, UploadCheck& check);
  void Close();

  // Records a part that is done; gives true.
  bool Done(PartKind kind, const std::string& path, PartOutcome outcome) {
    report_.parts.push_back({kind, path, outcome, 0, std::string()});
    return true;
  }
  // Records a part that must wait, for the disk's last failure; gives false.
  bool Pend(PartKind kind, const std::string& path) {
    return PendFor(kind, path, disk_.LastErrorNumber(), disk_.LastErrorText());
  }
  bool PendFor(PartKind kind, const std::string& path, int error, std::string reason) {
    report_.parts.push_back({kind, path, PartOutcome::Pending, error, std::move(reason)});
    return false;
  }

  const std::string& path_;
  RunJournal remaining_;
  JournalDisk& disk_;
  ListEditor& lists_;
  StatEditor& stats_;
  HistoryEditor* history_;
  std::optional<HistoryPlan> prepared_;  // the history worked out before the stat part
  bool historyOnDisk_ = false;           // the journal on disk knows the prepared history
  RecoveryReport report_;
  std::vector<bool> listDone_;  // one a list of remaining_: its file is as the run leaves it
};

// Every list is looked at and its new bytes worked out first; the journal then
// learns, in one write, the new fingerprints of the lists changed since; then
// all the lists to write are replaced together. A list that another program
// changed after it was read is worked out again from what it holds then.
void Finisher::FinishLists() {
  std::size_t count = remaining_.lists.size();
  std::vector<PartReport> parts(count);
  std::vector<ListState> states(count, ListState::Pending);
  std::vector<std::size_t> lists(count);
  for (std::size_t i = 0; i < count; ++i) lists[i] = i;
  for (int round = 1; !lists.empty(); ++round) lists = ListRound(lists, round == kMostRounds, parts, states);
  listDone_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    listDone_.push_back(states[i] == ListState::Done);
    report_.parts.push_back(std::move(parts[i]));
  }
}

// One round over the given lists; gives those to work out again.
std::vector<std::size_t> Finisher::ListRound(const std::vector<std::size_t>& lists, bool lastRound,
                                             std::vector<PartReport>& parts, std::vector<ListState>& states) {
  ListBatch batch;
  for (std::size_t i : lists) {
    JournalList& list = remaining_.lists[i];
    std::string newBytes;
    bool settled = false;
    states[i] = PrepareList(list, parts[i], newBytes, settled);
    if (states[i] != ListState::Write) continue;
    batch.members.push_back({list.path, std::move(newBytes), list.backupPath, list.before, true});
    batch.listOfMember.push_back(i);
    batch.settled.push_back(settled);
  }
  SettleChangedLists(batch, parts, states);
  std::vector<MemberResult> results =
      batch.members.empty() ? std::vector<MemberResult>() : disk_.ReplaceTogether(batch.members);
  std::vector<std::size_t> again;
  for (std::size_t m = 0; m < results.size(); ++m) {
    std::size_t i = batch.listOfMember[m];
    const std::string& path = remaining_.lists[i].path;
    if (results[m].replaced) {
      states[i] = ListState::Done;
    } else if (results[m].changedSince && !lastRound) {
      again.push_back(i);
    } else {
      states[i] = ListState::Pending;
      parts[i] = results[m].changedSince ? PendingPart(PartKind::List, path, 0, kKeptChanging)
                                         : PendingPart(PartKind::List, path, results[m].error, results[m].reason);
    }
  }
  return again;
}

// A list changed since may only be written once the journal knows its new
// fingerprints; when the journal cannot be written, such lists wait.
void Finisher::SettleChangedLists(ListBatch& batch, std::vector<PartReport>& parts, std::vector<ListState>& states) {
  bool any = false;
  for (bool settled : batch.settled) any = any || settled;
  if (!any || WriteJournal(disk_, path_, remaining_)) return;
  for (std::size_t m = batch.members.size(); m-- > 0;) {
    if (!batch.settled[m]) continue;
    std::size_t i = batch.listOfMember[m];
    parts[i] = PendingPart(PartKind::List, remaining_.lists[i].path, disk_.LastErrorNumber(), disk_.LastErrorText());
    states[i] = ListState::Pending;
    auto at = static_cast<std::ptrdiff_t>(m);
    batch.members.erase(batch.members.begin() + at);
    batch.listOfMember.erase(batch.listOfMember.begin() + at);
    batch.settled.erase(batch.settled.begin() + at);
  }
}

// Looks at one list: done, pending (part says why), or to be written with
// newBytes; settled tells that its fingerprints were changed to the file's.
ListState Finisher::PrepareList(JournalList& list, PartReport& part, std::string& newBytes, bool& settled) {
  std::string bytes;
  platform::OpenResult read = ReadWhole(disk_, list.path, bytes);
  if (read == platform::OpenResult::Failed) {
    part = PendingPart(PartKind::List, list.path, disk_.LastErrorNumber(), disk_.LastErrorText());
    return ListState::Pending;
  }
  Fingerprint current = read == platform::OpenResult::Ok ? FingerprintOf(bytes) : kNoFile;
  FileDecision decision = DecideFile(list.before, list.after, current);
  // A list edited since the run put it in place still holds the lines its
  // raises made: it is done.
  if (decision == FileDecision::Done ||
      (decision == FileDecision::ApplyToCurrent && ProofStands(list.proof, bytes))) {
    part = PartReport{PartKind::List, list.path, PartOutcome::AlreadyDone, 0, std::string()};
    return ListState::Done;
  }
  // A list that is gone may only be out of reach (a drive not mapped yet): its
  // raises wait for it rather than being dropped.
  if (!current.exists) {
    part = PendingPart(PartKind::List, list.path, 0, "the list is missing");
    return ListState::Pending;
  }
  Fingerprint journalBefore = std::exchange(list.before, current);
  std::string reason;
  if (!lists_.ApplyTallies(list, bytes, newBytes, reason)) {
    list.before = journalBefore;
    part = PendingPart(PartKind::List, list.path, 0, reason);
    return ListState::Pending;
  }
  // Raises that no longer find their entries leave the list as it is: it is not
  // rewritten, so its backup keeps the list before.
  if (newBytes == bytes) {
    part = PartReport{PartKind::List, list.path, PartOutcome::AlreadyDone, 0, std::string()};
    return ListState::Done;
  }
  Fingerprint result = FingerprintOf(newBytes);
  // The same bytes before and after as the journal's have its proof: a list of
  // many megabytes is not walked for it once more.
  bool asJournalled = journalBefore == current && list.after == result && !list.proof.empty();
  std::vector<std::uint64_t> proof = asJournalled ? list.proof : LineProofOf(bytes, newBytes);
  settled = !(journalBefore == current && list.after == result && list.proof == proof);
  list.after = result;
  list.proof = std::move(proof);
  PartOutcome outcome = decision == FileDecision::ApplyToBefore ? PartOutcome::Applied : PartOutcome::AppliedToChanged;
  part = PartReport{PartKind::List, list.path, outcome, 0, std::string()};
  return ListState::Write;
}

// Moves the totals of the lists now done to the stat part's later ones and
// their days to the history part's, in list order, and drops those lists;
// all of it reaches the disk in one journal write.
void Finisher::CreditDoneLists(std::vector<JournalStatUpdate>* later) {
  std::vector<HistoryEntry>* laterDays = remaining_.history ? &remaining_.history->later : nullptr;
  std::vector<JournalList> left;
  for (std::size_t i = 0; i < remaining_.lists.size(); ++i) {
    if (!listDone_[i]) {
      left.push_back(std::move(remaining_.lists[i]));
      continue;
    }
    for (const JournalTally& tally : remaining_.lists[i].tallies) {
      if (later != nullptr && !tally.statName.empty()) later->push_back({tally.statName, tally.count});
      if (laterDays == nullptr || tally.historyName.empty()) continue;
      for (const JournalDay& day : tally.days)
        laterDays->push_back(HistoryEntry{day.day, tally.area, tally.historyName, day.count});
    }
  }
  remaining_.lists = std::move(left);
  listDone_.assign(remaining_.lists.size(), false);
}

bool Finisher::ListsCarryTotals() const {
  for (const JournalList& list : remaining_.lists) {
    for (const JournalTally& tally : list.tallies) {
      if (!tally.statName.empty()) return true;
    }
  }
  return false;
}

// Without a stat part the totals have no file to go to. A stat part that is
// done stays, with nothing to add, while lists wait whose totals belong in it.
void Finisher::FinishStatsPart() {
  if (!remaining_.stats) return CreditDoneLists(nullptr);
  CreditDoneLists(&remaining_.stats->later);
  PrepareHistory();
  if (FinishStats(*remaining_.stats) && !ListsCarryTotals()) remaining_.stats.reset();
}

// A stat file that another program changed after it was read is worked out
// again from what it holds then.
bool Finisher::FinishStats(JournalStats& stats) {
  for (int round = 1;; ++round) {
    StatsRound outcome = StatsOnce(stats);
    if (outcome != StatsRound::Changed) return outcome == StatsRound::Done;
    if (round == kMostRounds) return PendFor(PartKind::Stats, stats.path, 0, kKeptChanging);
  }
}

Finisher::StatsRound Finisher::StatsOnce(JournalStats& stats) {
  std::string bytes;
  platform::OpenResult read = ReadWhole(disk_, stats.path, bytes);
  if (read == platform::OpenResult::Failed) {
    Pend(PartKind::Stats, stats.path);
    return StatsRound::Pending;
  }
  bool exists = read == platform::OpenResult::Ok;
  Fingerprint current = exists ? FingerprintOf(bytes) : kNoFile;
  FileDecision decision = DecideFile(stats.before, stats.after, current);
  std::vector<JournalStatUpdate> updates;
  if (decision != FileDecision::Done) updates = stats.updates;
  updates.insert(updates.end(), stats.later.begin(), stats.later.end());
  if (updates.empty()) {
    stats = JournalStats{stats.path, current, current, {}, {}};
    Done(PartKind::Stats, stats.path, PartOutcome::AlreadyDone);
    return StatsRound::Done;
  }
  JournalStats next{stats.path, current, Fingerprint{}, updates, {}};
  std::string newBytes, reason;
  if (!stats_.ApplyUpdates(next, exists ? &bytes : nullptr, remaining_.runTime, newBytes, reason)) {
    PendFor(PartKind::Stats, stats.path, 0, reason);
    return StatsRound::Pending;
  }
  Fingerprint result = FingerprintOf(newBytes);
  // Before the file changes, the journal on disk must say what the change is.
  bool journalKnows = stats.later.empty() && stats.before == current && stats.after == result;
  stats = JournalStats{stats.path, current, result, std::move(updates), {}};
  if (!journalKnows && !WriteJournalNow()) {
    Pend(PartKind::Stats, stats.path);
    return StatsRound::Pending;
  }
  std::vector<GroupMember> member{{stats.path, std::move(newBytes), std::string(), current, false}};
  MemberResult replaced = disk_.ReplaceTogether(member).front();
  if (replaced.changedSince) return StatsRound::Changed;
  if (!replaced.replaced) {
    PendFor(PartKind::Stats, stats.path, replaced.error, replaced.reason);
    return StatsRound::Pending;
  }
  stats = JournalStats{stats.path, result, result, {}, {}};
  Done(PartKind::Stats, stats.path,
       decision == FileDecision::ApplyToCurrent ? PartOutcome::AppliedToChanged : PartOutcome::Applied);
  return StatsRound::Done;
}

bool Finisher::ListsCarryHistory() const {
  for (const JournalList& list : remaining_.lists) {
    for (const JournalTally& tally : list.tallies) {
      if (!tally.historyName.empty() && !tally.days.empty()) return true;
    }
  }
  return false;
}

// The history part, like the stat part, stays while lists wait whose days
// belong in it.
void Finisher::FinishHistoryPart() {
  if (remaining_.history && FinishHistory(*remaining_.history) && !ListsCarryHistory()) remaining_.history.reset();
}

// A history that another program changed after it was read is merged again
// from what it holds then.
bool Finisher::FinishHistory(JournalHistory& history) {
  for (int round = 1;; ++round) {
    StatsRound outcome = HistoryOnce(history);
    if (outcome != StatsRound::Changed) return outcome == StatsRound::Done;
    if (round == kMostRounds) return PendFor(PartKind::History, history.path, 0, kKeptChanging);
  }
}

// Bytes a merged history line takes at most, as a rule: day, count, area and name.
constexpr std::size_t kRoomPerEntry = 160;

// Reads the history and merges into it what the part adds, as it stands now.
Finisher::HistoryPlan Finisher::PlanHistory(const JournalHistory& history) {
  HistoryPlan plan;
  std::string bytes;
  // The merge takes the file's bytes over and writes its lines behind them:
  // room for those keeps a history of years from being copied on the way.
  std::uint64_t size = 0;
  if (disk_.ReadFrom(history.path, std::numeric_limits<std::uint64_t>::max(), bytes, size) == platform::OpenResult::Ok)
    bytes.reserve(static_cast<std::size_t>(size) + kRoomPerEntry * (history.updates.size() + history.later.size()));
  platform::OpenResult read = ReadWhole(disk_, history.path, bytes);
  if (read == platform::OpenResult::Failed) {
    plan.state = HistoryPlan::Unreadable;
    return plan;
  }
  plan.current = read == platform::OpenResult::Ok ? FingerprintOf(bytes) : kNoFile;
  plan.decision = DecideFile(history.before, history.after, plan.current);
  if (plan.decision != FileDecision::Done) plan.updates = history.updates;
  plan.updates.insert(plan.updates.end(), history.later.begin(), history.later.end());
  if (plan.updates.empty()) {
    plan.state = HistoryPlan::NothingToAdd;
    return plan;
  }
  JournalHistory next{history.path, plan.current, Fingerprint{}, plan.updates, {}};
  if (history_ == nullptr) plan.reason = "no history editor";
  if (history_ == nullptr || !history_->ApplyEntries(next, std::move(bytes), plan.newBytes, plan.reason)) {
    plan.state = HistoryPlan::Refused;
    return plan;
  }
  plan.state = HistoryPlan::Ready;
  return plan;
}

// Works the history's new bytes out before the stat part writes the journal,
// so that one write of the journal tells the changes of both files.
void Finisher::PrepareHistory() {
  if (!remaining_.history || history_ == nullptr) return;
  JournalHistory& history = *remaining_.history;
  HistoryPlan plan = PlanHistory(history);
  if (plan.state != HistoryPlan::Ready) return;
  history = JournalHistory{history.path, plan.current, FingerprintOf(plan.newBytes), std::move(plan.updates), {}};
  prepared_ = std::move(plan);
  prepared_->updates.clear();
  historyOnDisk_ = false;
}

bool Finisher::WriteJournalNow() {
  if (!WriteJournal(disk_, path_, remaining_)) return false;
  if (prepared_) historyOnDisk_ = true;
  return true;
}

Finisher::StatsRound Finisher::HistoryOnce(JournalHistory& history) {
  // A history worked out before the stat part is taken as it is; the
  // replacement still checks that the file holds what it was made from.
  bool fromPrepared = prepared_.has_value();
  HistoryPlan plan = fromPrepared ? std::move(*prepared_) : PlanHistory(history);
  prepared_.reset();
  switch (plan.state) {
    case HistoryPlan::Unreadable:
      Pend(PartKind::History, history.path);
      return StatsRound::Pending;
    case HistoryPlan::NothingToAdd:
      history = JournalHistory{history.path, plan.current, plan.current, {}, {}};
      Done(PartKind::History, history.path, PartOutcome::AlreadyDone);
      return StatsRound::Done;
    case HistoryPlan::Refused:
      PendFor(PartKind::History, history.path, 0, plan.reason);
      return StatsRound::Pending;
    case HistoryPlan::Ready:
      break;
  }
  Fingerprint result = FingerprintOf(plan.newBytes);
  // Before the file changes, the journal on disk must say what the change is.
  bool journalKnows = fromPrepared ? historyOnDisk_
                                   : history.later.empty() && history.before == plan.current && history.after == result;
  if (!fromPrepared) history = JournalHistory{history.path, plan.current, result, std::move(plan.updates), {}};
  if (!journalKnows && !WriteJournalNow()) {
    Pend(PartKind::History, history.path);
    return StatsRound::Pending;
  }
  // Moved in, not copied from a list: a history of years is large.
  std::vector<GroupMember> member;
  member.push_back(GroupMember{history.path, std::move(plan.newBytes), std::string(), plan.current, false});
  MemberResult replaced = disk_.ReplaceTogether(member).front();
  if (replaced.changedSince) return StatsRound::Changed;
  if (!replaced.replaced) {
    PendFor(PartKind::History, history.path, replaced.error, replaced.reason);
    return StatsRound::Pending;
  }
  history = JournalHistory{history.path, result, result, {}, {}};
  Done(PartKind::History, history.path,
       plan.decision == FileDecision::ApplyToCurrent ? PartOutcome::AppliedToChanged : PartOutcome::Applied);
  return StatsRound::Done;
}

// The position files that do not hold their bytes yet are replaced together.
void Finisher::FinishPositions() {
  std::vector<JournalPosition>& positions = remaining_.positions;
  std::vector<PartReport> parts(positions.size());
  std::vector<bool> done(positions.size(), false);
  std::vector<GroupMember> members;
  std::vector<std::size_t> positionOfMember;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    std::string bytes;
    if (ReadWhole(disk_, positions[i].path, bytes) == platform::OpenResult::Ok && bytes == positions[i].bytes) {
      parts[i] = PartReport{PartKind::Position, positions[i].path, PartOutcome::AlreadyDone, 0, std::string()};
      done[i] = true;
      continue;
    }
    members.push_back({positions[i].path, positions[i].bytes, std::string(), std::nullopt, false});
    positionOfMember.push_back(i);
  }
  std::vector<MemberResult> results = members.empty() ? std::vector<MemberResult>() : disk_.ReplaceTogether(members);
  for (std::size_t m = 0; m < results.size(); ++m) {
    std::size_t i = positionOfMember[m];
    done[i] = results[m].replaced;
    parts[i] = done[i] ? PartReport{PartKind::Position, positions[i].path, PartOutcome::Applied, 0, std::string()}
                       : PendingPart(PartKind::Position, positions[i].path, results[m].error, results[m].reason);
  }
  std::vector<JournalPosition> left;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    report_.parts.push_back(std::move(parts[i]));
    if (!done[i]) left.push_back(std::move(positions[i]));
  }
  positions = std::move(left);
}

bool Finisher::FinishUpload(JournalUpload& upload) {
  UploadCheck check;
  if (!ReadUploadCheck(upload, check)) return Pend(PartKind::Upload, upload.path);
  if (check.missing.empty()) return Done(PartKind::Upload, upload.path, PartOutcome::AlreadyDone);
  PartOutcome outcome = check.changedSince ? PartOutcome::AppliedToChanged : PartOutcome::Applied;
  // The lines go behind what the log holds now; the journal learns where that
  // ends first, so that an append cut short there is told apart from one not made.
  if (check.changedSince && !SettleUploadLog(upload)) return Pend(PartKind::Upload, upload.path);
  if (!disk_.Append(upload.path, check.missing)) return Pend(PartKind::Upload, upload.path);
  if (!ReadUploadCheck(upload, check)) return Pend(PartKind::Upload, upload.path);
  if (!check.missing.empty()) {
    if (disk_.LastErrorNumber() != 0) return Pend(PartKind::Upload, upload.path);
    return PendFor(PartKind::Upload, upload.path, 0, "the lines did not reach the file");
  }
  return Done(PartKind::Upload, upload.path, outcome);
}

// Gives the upload part the log's size and tail hash as they are now, and
// writes the journal with them.
bool Finisher::SettleUploadLog(JournalUpload& upload) {
  std::string tail;
  std::uint64_t size = 0;
  platform::OpenResult read = disk_.ReadFrom(upload.path, std::numeric_limits<std::uint64_t>::max(), tail, size);
  if (read == platform::OpenResult::Ok) read = disk_.ReadFrom(upload.path, UploadTailStart(size), tail, size);
  if (read == platform::OpenResult::Failed) return false;
  upload.sizeBefore = read == platform::OpenResult::Ok ? size : 0;
  upload.tailHash = Fnv1a64(read == platform::OpenResult::Ok ? std::string_view(tail) : std::string_view());
  return WriteJournal(disk_, path_, remaining_);
}

// Reads what CheckUpload needs: the log from its tail hash on, or the whole log
// when it is now shorter than it was.
bool Finisher::ReadUploadCheck(const JournalUpload& upload, UploadCheck& check) {
  std::uint64_t from = UploadTailStart(upload.sizeBefore);
  std::uint64_t size = 0;
  std::string bytes;
  platform::OpenResult read = disk_.ReadFrom(upload.path, from, bytes, size);
  if (read == platform::OpenResult::Ok && size < upload.sizeBefore) {
    from = 0;
    read = disk_.ReadFrom(upload.path, from, bytes, size);
  }
  if (read == platform::OpenResult::Failed) return false;
  if (read == platform::OpenResult::Missing) from = 0;
  check = CheckUpload(upload, from, bytes);
  return true;
}

void Finisher::Close() {
  bool empty = remaining_.Empty();
  bool changed = empty ? disk_.Remove(path_) : WriteJournal(disk_, path_, remaining_);
  report_.fate = !changed ? JournalFate::Kept : empty ? JournalFate::Removed : JournalFate::Rewritten;
  if (!changed) {
    report_.error = disk_.LastErrorNumber();
    report_.reason = disk_.LastErrorText();
  }
  report_.pending = std::move(remaining_);
}

}  // namespace

FileDecision DecideFile(const Fingerprint& before, const Fingerprint& after, const Fingerprint& current) {
  if (current == after) return FileDecision::Done;
  if (current == before) return FileDecision::ApplyToBefore;
  return FileDecision::ApplyToCurrent;
}

UploadCheck CheckUpload(const JournalUpload& upload, std::uint64_t from, std::string_view current) {
  std::string_view lines = upload.bytes;
  if (lines.empty()) return UploadCheck{};
  std::uint64_t tailStart = UploadTailStart(upload.sizeBefore);
  std::size_t tailLength = static_cast<std::size_t>(upload.sizeBefore - tailStart);
  bool standing = from == tailStart && current.size() >= tailLength &&
                  Fnv1a64(current.substr(0, tailLength)) == upload.tailHash;
  std::string_view rest = standing ? current.substr(tailLength) : current;
  if (standing && rest.substr(0, lines.size()) == lines) return UploadCheck{};
  if (standing && lines.substr(0, rest.size()) == rest) return UploadCheck{lines.substr(rest.size()), false};
  if (rest.find(lines) != std::string_view::npos) return UploadCheck{std::string_view(), true};
  return UploadCheck{lines, true};
}

RecoveryReport FinishJournal(const std::string& journalPath, RunJournal journal, JournalDisk& disk,
                             ListEditor& lists, StatEditor& stats, HistoryEditor* history) {
  return Finisher(journalPath, std::move(journal), disk, lists, stats, history).Run();
}

JournalRead ReadJournal(JournalDisk& disk, const std::string& path, RunJournal& journal, std::string& why) {
  std::string bytes;
  platform::OpenResult read = ReadWhole(disk, path, bytes);
  if (read == platform::OpenResult::Missing) return JournalRead::None;
  if (read == platform::OpenResult::Failed) {
    why = disk.LastErrorText();
    return JournalRead::Unreadable;
  }
  switch (ParseJournal(bytes, journal, why)) {
    case JournalParse::Ok: return JournalRead::Read;
    case JournalParse::UnknownVersion: return JournalRead::UnknownVersion;
    default: return JournalRead::Damaged;
  }
}

bool WriteJournal(JournalDisk& disk, const std::string& path, const RunJournal& journal) {
  return disk.Replace(path, EncodeJournal(journal), std::string());
}

}  // namespace taly
