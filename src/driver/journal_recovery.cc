// The decisions on each part of a run journal and the finishing of a whole one.
#include "driver/journal_recovery.h"

#include <utility>

namespace taly {
namespace {

// Erases, in order, every part for which finish gives true (the part is done).
template <typename Part, typename Finish>
void EraseFinished(std::vector<Part>& parts, Finish finish) {
  // The index steps on only past a part that stays, since an erase slides the next part into the
  // same slot: of A, B and C with only B finished, i goes 0, 1, 1 and leaves A and C.
  for (std::size_t i = 0; i < parts.size();) {
    if (finish(parts[i])) {
      parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Finishes the parts on its own copy of the journal, striking each one done, so a journal
// rewritten halfway lists the current part and those not yet done. Run() moves the members out, so
// an object serves once.
class Finisher {
 public:
  Finisher(const std::string& journalPath, const RunJournal& journal, JournalDisk& disk, ListEditor& lists,
           StatEditor& stats)
      : path_(journalPath), remaining_(journal), disk_(disk), lists_(lists), stats_(stats) {}

  // A part that must wait does not stop those after it. The journal is closed last, when it is
  // known which parts are left.
  RecoveryReport Run() {
    EraseFinished(remaining_.lists, [this](JournalList& list) { return FinishList(list); });
    if (remaining_.stats && FinishStats(*remaining_.stats)) remaining_.stats.reset();
    EraseFinished(remaining_.positions, [this](JournalPosition& position) { return FinishPosition(position); });
    if (remaining_.upload && FinishUpload(*remaining_.upload)) remaining_.upload.reset();
    Close();
    return std::move(report_);
  }

 private:
  bool FinishList(JournalList& list);
  bool FinishStats(JournalStats& stats);
  bool FinishPosition(const JournalPosition& position);
  bool FinishUpload(const JournalUpload& upload);
  bool ReadUploadCheck(const JournalUpload& upload, UploadCheck& check);
  bool Settle(Fingerprint& before, Fingerprint& after, const Fingerprint& current, const std::string& newBytes);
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

  // Held by reference, so the caller's path must outlive the object.
  const std::string& path_;
  RunJournal remaining_;
  JournalDisk& disk_;
  ListEditor& lists_;
  StatEditor& stats_;
  RecoveryReport report_;
};

bool Finisher::FinishList(JournalList& list) {
  std::string bytes;
  platform::OpenResult read = ReadWhole(disk_, list.path, bytes);
  if (read == platform::OpenResult::Failed) return Pend(PartKind::List, list.path);
  // A missing list gets the fingerprint kNoFile and is compared like any other state; only a
  // failed read leaves the state unknown.
  Fingerprint current = read == platform::OpenResult::Ok ? FingerprintOf(bytes) : kNoFile;
  FileDecision decision = DecideFile(list.before, list.after, current);
  if (decision == FileDecision::Done) return Done(PartKind::List, list.path, PartOutcome::AlreadyDone);
  // A list that is gone may only be out of reach (a drive not mapped yet): its
  // raises wait for it rather than being dropped.
  if (!current.exists) return PendFor(PartKind::List, list.path, 0, "the list is missing");
  std::string newBytes, reason;
  if (!lists_.ApplyTallies(list, bytes, newBytes, reason)) return PendFor(PartKind::List, list.path, 0, reason);
  // Settle comes first: if the journal cannot be brought up to date, the list is left untouched. A
  // failure of either step keeps the part in the journal for a later finishing.
  if (!Settle(list.before, list.after, current, newBytes) || !disk_.Replace(list.path, newBytes, list.backupPath))
    return Pend(PartKind::List, list.path);
  return Done(PartKind::List, list.path,
              decision == FileDecision::ApplyToBefore ? PartOutcome::Applied : PartOutcome::AppliedToChanged);
}

bool Finisher::FinishStats(JournalStats& stats) {
  std::string bytes;
  platform::OpenResult read = ReadWhole(disk_, stats.path, bytes);
  if (read == platform::OpenResult::Failed) return Pend(PartKind::Stats, stats.path);
  bool exists = read == platform::OpenResult::Ok;
  Fingerprint current = exists ? FingerprintOf(bytes) : kNoFile;
  FileDecision decision = DecideFile(stats.before, stats.after, current);
  if (decision == FileDecision::Done) return Done(PartKind::Stats, stats.path, PartOutcome::AlreadyDone);
  std::string newBytes, reason;
  // Unlike a list, a missing statistics file does not wait: the editor gets a null pointer, which
  // tells it apart from a file that is there but empty.
  if (!stats_.ApplyUpdates(stats, exists ? &bytes : nullptr, remaining_.runTime, newBytes, reason))
    return PendFor(PartKind::Stats, stats.path, 0, reason);
  if (!Settle(stats.before, stats.after, current, newBytes) || !disk_.Replace(stats.path, newBytes, std::string()))
    return Pend(PartKind::Stats, stats.path);
  return Done(PartKind::Stats, stats.path,
              decision == FileDecision::ApplyToBefore ? PartOutcome::Applied : PartOutcome::AppliedToChanged);
}

// Before a file is written with other bytes than the journal's "after", the
// journal on disk learns the file's true before and after; else finishing it
// again would take the written file for one changed since and apply the
// changes a second time.
bool Finisher::Settle(Fingerprint& before, Fingerprint& after, const Fingerprint& current,
                      const std::string& newBytes) {
  Fingerprint result = FingerprintOf(newBytes);
  if (before == current && after == result) return true;
  // before and after refer into remaining_, so these assignments change what WriteJournal writes.
  // Say the journal has A to B, the file is found as C and the changes give D: the entry becomes C
  // to D. Stopped before the file is replaced, the next finishing finds C and applies the changes;
  // stopped after, it finds D and is done.
  before = current;
  after = result;
  return WriteJournal(disk_, path_, remaining_);
}

// The journal holds the whole contents of this file, so no fingerprint is needed and writing twice
// gives the same result. A missing, unreadable or different file is simply replaced.
bool Finisher::FinishPosition(const JournalPosition& position) {
  std::string bytes;
  if (ReadWhole(disk_, position.path, bytes) == platform::OpenResult::Ok && bytes == position.bytes)
    return Done(PartKind::Position, position.path, PartOutcome::AlreadyDone);
  if (!disk_.Replace(position.path, position.bytes, std::string())) return Pend(PartKind::Position, position.path);
  return Done(PartKind::Position, position.path, PartOutcome::Applied);
}

bool Finisher::FinishUpload(const JournalUpload& upload) {
  UploadCheck check;
  if (!ReadUploadCheck(upload, check)) return Pend(PartKind::Upload, upload.path);
  if (check.missing.empty()) return Done(PartKind::Upload, upload.path, PartOutcome::AlreadyDone);
  // Taken now because the second check overwrites this one.
  PartOutcome outcome = check.changedSince ? PartOutcome::AppliedToChanged : PartOutcome::Applied;
  if (!disk_.Append(upload.path, check.missing)) return Pend(PartKind::Upload, upload.path);
  // The log is read again after the append, and the part counts as done only when no line is
  // missing from it.
  if (!ReadUploadCheck(upload, check)) return Pend(PartKind::Upload, upload.path);
  if (!check.missing.empty()) {
    if (disk_.LastErrorNumber() != 0) return Pend(PartKind::Upload, upload.path);
    return PendFor(PartKind::Upload, upload.path, 0, "the lines did not reach the file");
  }
  return Done(PartKind::Upload, upload.path, outcome);
}

// Reads what CheckUpload needs: the log from its tail hash on, or the whole log
// when it is now shorter than it was.
bool Finisher::ReadUploadCheck(const JournalUpload& upload, UploadCheck& check) {
  std::uint64_t from = UploadTailStart(upload.sizeBefore);
  std::uint64_t size = 0;
  std::string bytes;
  platform::OpenResult read = disk_.ReadFrom(upload.path, from, bytes, size);
  // A log shorter than before has lost its old end, so an offset reckoned from the old size no
  // longer fits.
  if (read == platform::OpenResult::Ok && size < upload.sizeBefore) {
    from = 0;
    read = disk_.ReadFrom(upload.path, from, bytes, size);
  }
  if (read == platform::OpenResult::Failed) return false;
  if (read == platform::OpenResult::Missing) from = 0;
  // The missing lines are cut from upload.bytes, not from the local bytes, which go when this
  // returns.
  check = CheckUpload(upload, from, bytes);
  return true;
}

void Finisher::Close() {
  bool empty = remaining_.Empty();
  bool changed = empty ? disk_.Remove(path_) : WriteJournal(disk_, path_, remaining_);
  // Kept means the disk refused the removal or the rewrite, so the journal on disk may still list
  // parts that are finished.
  report_.fate = !changed ? JournalFate::Kept : empty ? JournalFate::Removed : JournalFate::Rewritten;
  if (!changed) {
    report_.error = disk_.LastErrorNumber();
    report_.reason = disk_.LastErrorText();
  }
  report_.pending = std::move(remaining_);
}

}  // namespace

// after is tested first, so a file that the changes leave as it was counts as done. With before A
// and after B, a file found at C gets the changes on top of what it now holds.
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
  // The old end of the log stands when its hash still matches. The size is tested first because
  // substr cuts short without failing when the log is too small.
  bool standing = from == tailStart && current.size() >= tailLength &&
                  Fnv1a64(current.substr(0, tailLength)) == upload.tailHash;
  std::string_view rest = standing ? current.substr(tailLength) : current;
  if (standing && rest.substr(0, lines.size()) == lines) return UploadCheck{};
  // A half-written append: with the lines "ab" and "cd" and only "ab" after the old end, just "cd"
  // is missing. An empty rest makes all the lines missing.
  if (standing && lines.substr(0, rest.size()) == rest) return UploadCheck{lines.substr(rest.size()), false};
  // The lines stand as one block further on, or in a log whose old end changed; appending would
  // double them.
  if (rest.find(lines) != std::string_view::npos) return UploadCheck{std::string_view(), true};
  return UploadCheck{lines, true};
}

RecoveryReport FinishJournal(const std::string& journalPath, const RunJournal& journal, JournalDisk& disk,
                             ListEditor& lists, StatEditor& stats) {
  return Finisher(journalPath, journal, disk, lists, stats).Run();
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
    // Any other parse result counts as damage.
    default: return JournalRead::Damaged;
  }
}

bool WriteJournal(JournalDisk& disk, const std::string& path, const RunJournal& journal) {
  return disk.Replace(path, EncodeJournal(journal), std::string());
}

}  // namespace taly
