// The decisions on each part of a run journal and the finishing of a whole one.
#include "journal/journal_recovery.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "lists/line_proof.h"
#include "stats/download_history.h"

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

// A history's lines to append, header or line end in front as the file needs
// them: empty (or missing) it needs the header; its tail, the last bytes it
// holds, tells whether its last line is open.
std::string HistoryLinesFor(std::string lines, std::string_view tail, bool empty) {
  std::string header = std::string(kHistoryHeader) + "\n";
  if (lines.compare(0, header.size(), header) == 0) {
    lines.erase(0, header.size());
  } else if (!lines.empty() && lines.front() == '\n') {
    lines.erase(0, 1);
  }
  if (empty) return header + lines;
  if (!tail.empty() && tail.back() != '\n') lines.insert(0, 1, '\n');
  return lines;
}

PartReport PendingPart(PartKind kind, const std::string& path, int error, std::string reason) {
  return PartReport{kind, path, PartOutcome::Pending, error, std::move(reason)};
}

class Finisher {
 public:
  Finisher(const std::string& journalPath, RunJournal journal, JournalDisk& disk, ListEditor& lists,
           StatEditor& stats)
      : path_(journalPath),
        remaining_(std::move(journal)),
        disk_(disk),
        lists_(lists),
        stats_(stats) {}

  RecoveryReport Run() {
    FinishLists();
    FinishStatsPart();
    FinishHistoryPart();
    FinishPositions();
    if (remaining_.upload && FinishAppend(*remaining_.upload, PartKind::Upload)) remaining_.upload.reset();
    Close();
    return std::move(report_);
  }

 private:
  void FinishLists();
  std::vector<std::size_t> ListRound(const std::vector<std::size_t>& lists, bool lastRound,
                                     std::vector<PartReport>& parts, std::vector<ListState>& states);
  void SettleChangedLists(ListBatch& batch, std::vector<PartReport>& parts, std::vector<ListState>& states);
  ListState PrepareList(JournalList& list, PartReport& part, SplicedText& newText, bool& settled, bool& baseAsRead);
  void CreditDoneLists(JournalStatUpdates* later);
  bool ListsCarryTotals() const;
  void FinishStatsPart();
  bool FinishStats(JournalStats& stats);
  enum class StatsRound { Done, Pending, Changed };
  StatsRound StatsOnce(JournalStats& stats);
  bool ListsCarryHistory() const;
  void FinishHistoryPart();
  // Turns the history part's later days into lines to append; false when the
  // history cannot be looked at (the disk's last error says why) or a count
  // would pass 64 bits (historyRefusal_ says so).
  bool PrepareHistory();
  // Writes the journal as it now stands; true when it is on disk.
  bool WriteJournalNow();
  void FinishPositions();
  bool FinishAppend(JournalUpload& upload, PartKind kind);
  bool SettleUploadLog(JournalUpload& upload, PartKind kind);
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
  bool historyOnDisk_ = true;  // the journal on disk knows the history's append
  std::string historyRefusal_;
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
    SplicedText newText;
    bool settled = false, baseAsRead = false;
    states[i] = PrepareList(list, parts[i], newText, settled, baseAsRead);
    if (states[i] != ListState::Write) continue;
    batch.members.push_back({.path = list.path,
                             .bytes = std::move(newText),
                             .backupPath = list.backupPath,
                             .asRead = list.before,
                             .appendsKept = true,
                             .baseAsRead = baseAsRead});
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
      // Lines another program appended were kept behind the raised ones.
      if (results[m].keptAppends && parts[i].outcome == PartOutcome::Applied)
        parts[i].outcome = PartOutcome::AppliedToChanged;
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
// newText; settled tells that its fingerprints were changed to the file's,
// baseAsRead that newText's base is the list as read.
ListState Finisher::PrepareList(JournalList& list, PartReport& part, SplicedText& newText, bool& settled,
                                bool& baseAsRead) {
  // The counting run's own list, worked out from what it read a moment ago, is
  // not read again here: the look right before its rename (GroupMember::asRead)
  // makes sure it still holds that, and one that another program changed
  // meanwhile comes back changed since and is read in the next round.
  if (list.before.exists && list.before != list.after && lists_.TakeWorkedOut(list, newText)) {
    baseAsRead = newText.KeepsItsOrigin();
    part = PartReport{PartKind::List, list.path, PartOutcome::Applied, 0, std::string()};
    return ListState::Write;
  }
  std::string bytes;
  platform::OpenResult read = ReadWhole(disk_, list.path, bytes);
  if (read == platform::OpenResult::Failed) {
    part = PendingPart(PartKind::List, list.path, disk_.LastErrorNumber(), disk_.LastErrorText());
    return ListState::Pending;
  }
  Fingerprint current = read == platform::OpenResult::Ok ? FingerprintOf(bytes) : kNoFile;
  FileDecision decision = DecideFile(list.before, list.after, current);
  // A list edited since the run put it in place still holds the lines its
  // raises made, and one that another program appended to as it was put in
  // place (the look before the rename keeps such lines) begins with the run's
  // bytes: either is done.
  if (decision == FileDecision::Done ||
      (decision == FileDecision::ApplyToCurrent &&
       (LengthAsRead(list.after, true, current.exists, bytes).has_value() || ProofStands(list.proof, bytes)))) {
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
  std::string newBytes, reason;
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
  newText = SplicedText(std::move(newBytes));
  PartOutcome outcome = decision == FileDecision::ApplyToBefore ? PartOutcome::Applied : PartOutcome::AppliedToChanged;
  part = PartReport{PartKind::List, list.path, outcome, 0, std::string()};
  return ListState::Write;
}

// Moves the totals of the lists now done to the stat part's later ones and
// their days to the history part's, in list order, and drops those lists;
// all of it reaches the disk in one journal write.
void Finisher::CreditDoneLists(JournalStatUpdates* later) {
  std::vector<HistoryEntry>* laterDays = remaining_.history ? &remaining_.history->later : nullptr;
  std::vector<JournalList> left;
  for (std::size_t i = 0; i < remaining_.lists.size(); ++i) {
    if (!listDone_[i]) {
      left.push_back(std::move(remaining_.lists[i]));
      continue;
    }
    // A list's raises go as soon as they are credited.
    JournalTallies raises = std::exchange(remaining_.lists[i].tallies, JournalTallies());
    for (const JournalTally& tally : raises) {
      if (later != nullptr && !tally.statName.empty()) later->push_back(tally.statName, tally.count);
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
  JournalStatUpdates updates;
  if (decision != FileDecision::Done) updates = stats.updates;
  bool laterTotals = !stats.later.empty();
  // A run of a million raises brings a million later totals: alone, they are moved, not copied.
  bool laterMoved = updates.empty();
  JournalStatUpdates keptLater;  // the later totals as they were, when copied behind the updates
  if (laterMoved) {
    updates = std::move(stats.later);
  } else {
    updates.Append(stats.later);
    keptLater = std::move(stats.later);
  }
  stats.later.clear();
  if (updates.empty()) {
    stats = JournalStats{stats.path, current, current, {}, {}};
    Done(PartKind::Stats, stats.path, PartOutcome::AlreadyDone);
    return StatsRound::Done;
  }
  JournalStats next{stats.path, current, Fingerprint{}, std::move(updates), {}};
  std::string newBytes, reason;
  bool made = stats_.ApplyUpdates(next, exists ? &bytes : nullptr, remaining_.runTime, newBytes, reason);
  updates = std::move(next.updates);
  if (!made) {
    // The part stays as it was: its later totals go back.
    stats.later = laterMoved ? std::move(updates) : std::move(keptLater);
    PendFor(PartKind::Stats, stats.path, 0, reason);
    return StatsRound::Pending;
  }
  Fingerprint result = FingerprintOf(newBytes);
  // Before the file changes, the journal on disk must say what the change is.
  bool journalKnows = !laterTotals && stats.before == current && stats.after == result;
  stats = JournalStats{stats.path, current, result, std::move(updates), {}};
  if (!journalKnows && !WriteJournalNow()) {
    Pend(PartKind::Stats, stats.path);
    return StatsRound::Pending;
  }
  std::vector<GroupMember> member{{.path = stats.path,
                                   .bytes = SplicedText(std::move(newBytes)),
                                   .backupPath = std::string(),
                                   .asRead = current,
                                   .appendsKept = false,
                                   .baseAsRead = false}};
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

// The history part appends its lines as the upload part does; days of lists
// done while earlier lines are still on their way go in lines of their own
// after those. The part stays while lists wait whose days belong in it.
void Finisher::FinishHistoryPart() {
  if (!remaining_.history) return;
  JournalHistory& history = *remaining_.history;
  bool finished = true;
  bool appended = false;
  for (int round = 0; finished && round < 2 && (history.append || !history.later.empty()); ++round) {
    appended = true;
    if (!PrepareHistory()) {
      finished = historyRefusal_.empty() ? Pend(PartKind::History, history.path)
                                         : PendFor(PartKind::History, history.path, 0, historyRefusal_);
    } else if (!historyOnDisk_ && !WriteJournalNow()) {
      finished = Pend(PartKind::History, history.path);
    } else if ((finished = FinishAppend(*history.append, PartKind::History))) {
      history.append.reset();
    }
  }
  if (!appended) Done(PartKind::History, history.path, PartOutcome::AlreadyDone);
  if (finished && !history.append && history.later.empty() && !ListsCarryHistory()) remaining_.history.reset();
}

// The later days as lines to append: merged by day, area and name and sorted;
// a history that is empty or missing gets the header first, one whose last
// line is open a line end.
bool Finisher::PrepareHistory() {
  if (!remaining_.history || remaining_.history->append || remaining_.history->later.empty()) return true;
  JournalHistory& history = *remaining_.history;
  std::string tail;
  std::uint64_t size = 0;
  if (ReadFileEnd(disk_, history.path, tail, size) == platform::OpenResult::Failed) return false;
  std::string lines, damage;
  if (!MergeIntoHistory(std::string_view(), history.later, lines, damage)) {
    historyRefusal_ = damage;
    return false;
  }
  lines = HistoryLinesFor(std::move(lines), tail, size == 0);
  history.append = JournalUpload{.path = history.path, .sizeBefore = size, .tailHash = Fnv1a64(tail),
                                 .bytes = std::move(lines)};
  history.later.clear();
  historyOnDisk_ = false;
  return true;
}

bool Finisher::WriteJournalNow() {
  if (!WriteJournal(disk_, path_, remaining_)) return false;
  historyOnDisk_ = true;
  return true;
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
    members.push_back({.path = positions[i].path,
                       .bytes = SplicedText(positions[i].bytes),
                       .backupPath = std::string(),
                       .asRead = std::nullopt,
                       .appendsKept = false,
                       .baseAsRead = false});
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

// Appends what a file lacks of the lines of an append part (the upload log's
// or the history's).
bool Finisher::FinishAppend(JournalUpload& upload, PartKind kind) {
  UploadCheck check;
  if (!ReadUploadCheck(upload, check)) return Pend(kind, upload.path);
  if (check.missing.empty()) return Done(kind, upload.path, PartOutcome::AlreadyDone);
  PartOutcome outcome = check.changedSince ? PartOutcome::AppliedToChanged : PartOutcome::Applied;
  // The lines go behind what the file holds now; the journal learns where that
  // ends first, so that an append cut short there is told apart from one not made.
  std::string_view missing = check.missing;
  if (check.changedSince) {
    if (!SettleUploadLog(upload, kind)) return Pend(kind, upload.path);
    missing = upload.bytes;  // a file changed since lacks all of them
  }
  if (!disk_.Append(upload.path, missing)) return Pend(kind, upload.path);
  if (!ReadUploadCheck(upload, check)) return Pend(kind, upload.path);
  if (!check.missing.empty()) {
    if (disk_.LastErrorNumber() != 0) return Pend(kind, upload.path);
    return PendFor(kind, upload.path, 0, "the lines did not reach the file");
  }
  return Done(kind, upload.path, outcome);
}

// Gives an append part the file's size and tail hash as they are now, and
// writes the journal with them. The history's lines begin again as the file
// now needs them: with the header when it is empty, a line end when its last
// line is open.
bool Finisher::SettleUploadLog(JournalUpload& upload, PartKind kind) {
  std::string tail;
  std::uint64_t size = 0;
  if (ReadFileEnd(disk_, upload.path, tail, size) == platform::OpenResult::Failed) return false;
  upload.sizeBefore = size;
  upload.tailHash = Fnv1a64(tail);
  if (kind == PartKind::History) {
    upload.bytes = HistoryLinesFor(std::move(upload.bytes), upload.sizeBefore == 0 ? std::string_view() : tail,
                                   upload.sizeBefore == 0);
  }
  return WriteJournalNow();
}

bool Finisher::ReadUploadCheck(const JournalUpload& upload, UploadCheck& check) {
  return CheckAppendOnDisk(disk_, upload, check);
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

bool CheckAppendOnDisk(JournalDisk& disk, const JournalUpload& upload, UploadCheck& check) {
  std::uint64_t from = UploadTailStart(upload.sizeBefore);
  std::uint64_t size = 0;
  std::string bytes;
  platform::OpenResult read = disk.ReadFrom(upload.path, from, bytes, size);
  if (read == platform::OpenResult::Ok && size < upload.sizeBefore) {
    from = 0;
    read = disk.ReadFrom(upload.path, from, bytes, size);
  }
  if (read == platform::OpenResult::Failed) return false;
  if (read == platform::OpenResult::Missing) from = 0;
  check = CheckUpload(upload, from, bytes);
  return true;
}

platform::OpenResult ReadFileEnd(JournalDisk& disk, const std::string& path, std::string& tail, std::uint64_t& size) {
  tail.clear();
  size = 0;
  std::uint64_t measured = 0;
  platform::OpenResult read = disk.ReadFrom(path, std::numeric_limits<std::uint64_t>::max(), tail, measured);
  // Bytes appended between the reads move the tail's start with the end: the
  // part of them beyond it is dropped; a file cut below it is read again.
  for (int round = 1; read == platform::OpenResult::Ok; ++round) {
    std::uint64_t start = UploadTailStart(measured);
    read = disk.ReadFrom(path, start, tail, size);
    if (read != platform::OpenResult::Ok) break;
    std::uint64_t wanted = UploadTailStart(size);
    if (wanted >= start) {
      tail.erase(0, static_cast<std::size_t>(wanted - start));
      return read;
    }
    if (round == kMostRounds) return read;  // a tail that does not stand only costs a later look
    measured = size;
  }
  tail.clear();
  size = 0;
  return read;
}

RecoveryReport FinishJournal(const std::string& journalPath, RunJournal journal, JournalDisk& disk,
                             ListEditor& lists, StatEditor& stats) {
  return Finisher(journalPath, std::move(journal), disk, lists, stats).Run();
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
  return disk.ReplaceInPieces(path, [&journal](const JournalPieceSink& sink) { EncodeJournalInPieces(journal, sink); });
}

}  // namespace taly
