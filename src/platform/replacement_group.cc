// The order of a group commit, the same on every platform: the platform's
// ReplacementFile supplies each stage, this file runs each stage over every
// member before the next one begins, with a fault-injection step between steps.
#include "platform/replacement_group.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/fault_injection.h"

namespace taly::platform {

std::size_t ReplacementGroup::Add(ReplacementFile&& file, const std::string& backupPath) {
  members_.push_back(Member{std::move(file), backupPath, State::Open});
  Member& member = members_.back();
  if (member.file.failure_.stage != ReplacementStage::None) {
    member.state = State::Failed;
  } else if (member.file.handle_ == -1) {
    SetLastError(EBADF, "the replacement file was never begun");
    member.file.RecordFailure(ReplacementStage::Create);
    member.state = State::Failed;
  } else {
    RefuseSecondMemberOfATarget(member);
  }
  if (members_.size() - firstOpen_ >= kMostOpenMembers) {
    SettleFlight();
    StartMakingOpenMembersDurable(ReplacementFile::RoomForTwoBatches(kMostOpenMembers));
  }
  return members_.size() - 1;
}

void ReplacementGroup::RefuseSecondMemberOfATarget(Member& member) {
  auto [first, isNew] = memberOfTarget_.emplace(member.file.TargetKey(), members_.size() - 1);
  if (isNew) return;
  SetLastError(EEXIST, "the same file as " + members_[first->second].file.Target());
  member.file.RecordFailure(ReplacementStage::Create);
  member.state = State::Failed;
}

// The members of the earlier batches, durable already, are put in place while
// the last batch's flush runs; the last batch's once it is settled.
GroupCommitResult ReplacementGroup::Commit() {
  SettleFlight();
  bool backups = KeepsABackup();
  bool earlierDurable = std::any_of(members_.begin(), members_.begin() + static_cast<std::ptrdiff_t>(firstOpen_),
                                    [](const Member& member) { return member.state == State::Durable; });
  StartMakingOpenMembersDurable(earlierDurable);
  std::size_t lastBatch = flightStart_;
  {
    ReplacementFile::OldBackupRelease release(backups);
    for (std::size_t i = 0; i < lastBatch; ++i) {
      if (members_[i].state == State::Durable) PutInPlace(members_[i]);
    }
    SettleFlight();
    for (std::size_t i = lastBatch; i < members_.size(); ++i) {
      if (members_[i].state == State::Durable) PutInPlace(members_[i]);
    }
    SyncDirectories();
    for (Member& member : members_) {
      if (member.state == State::Placed) member.file.CatchUpWithTheOldTarget();
    }
  }
  std::vector<ReplacementFailure> failures = Failures();
  if (failures.empty()) return GroupCommitResult::AllReplaced;
  SetLastError(failures.front().number, failures.front().reason);
  return GroupCommitResult::SomeFailed;
}

bool ReplacementGroup::KeepsABackup() const {
  return std::any_of(members_.begin(), members_.end(), [](const Member& member) {
    return (member.state == State::Durable || member.state == State::Open) && !member.backupPath.empty();
  });
}

std::vector<ReplacementFailure> ReplacementGroup::Failures() const {
  std::vector<ReplacementFailure> failures;
  for (const Member& member : members_) {
    if (member.state == State::Failed) failures.push_back(member.file.Failure());
  }
  return failures;
}

// Every file is complete before any is synced, and the system is asked to write
// them all out before the first sync waits: the disk then sees the whole batch
// at once, and each sync mostly finds its file written already. Measured on
// ext4 on a virtual disk (milliseconds, median of 7; 200 lists of 5 KB in 200
// directories, 1,000 lists in one directory, and the 200 lists again while
// another program has 1 GB of unwritten data on the same file system):
//   write, fsync, rename and directory fsync per file   76-160   410-960   136-238
//   all written, then fdatasync each                     56-77    234-252    83-96
//   all written, then fsync each                         57-79    229-246    86-89
//   all written, then one syncfs                         31-44     95-101   151-164
//   all written, writeback started for all, fsync each   45-66    140-154    67-76
// A flush of the whole file system (syncfs) is the quickest unless another
// program has much unwritten data there, which it then waits for too; since
// Linux 5.8 it reports the write errors of each file written since the
// descriptor it is given was opened, so a batch whose flush succeeds is
// durable, and one whose flush fails is synced file by file, each failure
// with its own file and reason. A run that replaces many lists takes the
// flush for each batch of them on one file system (ReplacementFile::
// SyncInFlight). Measured on ext4 mounted with discard, 10,000 lists of 18 KB
// in batches of 128: the counting run 6.7-8.8 s with an fsync each, 5.0-5.2 s
// with one syncfs a batch (80 of them, 0.1 s in all). A few files are synced
// one by one: a flush costs what 4 to 8 syncs of small files do even on an
// idle system (512 files of 5 KB in batches of 4: 96 ms as fsyncs, 114-211 ms
// as syncfs; in batches of 8: 103-108 ms, 35-57 ms; in batches of 16: 77-86 ms,
// 40-54 ms), so kLeastFlushedTogether is twice that, for the other programs'
// data that a flush may wait for. The files of a batch stay open until their
// flush has succeeded or each has been synced by itself, and the writeback of
// a flushed file is not started first: the flush starts it for all.
//
// A group of more than kMostOpenMembers lets the flush of each full batch run
// while the next batch is written, where the process may hold both batches
// open: the flush is then waited for only once the next batch is full, or at
// the commit. Every member is still durable before any rename. Measured on
// ext4 with discard (1,000 lists of 10 KB, 8 batches): the 7 flushes before the
// last took 3.8-8.7 ms each, 43 ms in all, that the writing now hides; the
// last one runs while the earlier batches are put in place.
void ReplacementGroup::StartMakingOpenMembersDurable(bool beside) {
  std::size_t end = members_.size();
  for (std::size_t i = firstOpen_; i < end; ++i) {
    Member& member = members_[i];
    if (member.state != State::Open) continue;
    Settle(member, member.file.FinishWrites(), State::Open);
    ReplacementStep();
  }
  std::vector<ReplacementFile*> open = OpenMembers(firstOpen_, end);
  for (ReplacementFile* file : open) file->TakeOverOwnerAndMode();
  inFlight_.emplace(open, kLeastFlushedTogether, beside);
  flightStart_ = firstOpen_;
  firstOpen_ = end;
  // Only a flush is worth waiting for later: without one, the members are
  // synced (and closed) now.
  if (!inFlight_->Flushing()) SettleFlight();
}

std::vector<ReplacementFile*> ReplacementGroup::OpenMembers(std::size_t first, std::size_t end) {
  std::vector<ReplacementFile*> open;
  for (std::size_t i = first; i < end; ++i) {
    if (members_[i].state == State::Open) open.push_back(&members_[i].file);
  }
  return open;
}

void ReplacementGroup::SettleFlight() {
  if (!inFlight_) return;
  std::size_t end = firstOpen_;
  std::vector<ReplacementFile*> open = OpenMembers(flightStart_, end);
  inFlight_->Wait(open);
  inFlight_.reset();
  for (ReplacementFile* file : open) file->StartWritebackUnlessFlushed();
  for (std::size_t i = flightStart_; i < end; ++i) {
    Member& member = members_[i];
    if (member.state != State::Open) continue;
    Settle(member, member.file.MakeDurable(), State::Durable);
    ReplacementStep();
  }
}

void ReplacementGroup::PutInPlace(Member& member) {
  if (!member.backupPath.empty()) {
    Settle(member, member.file.KeepBackup(member.backupPath), State::Durable);
    ReplacementStep();
    if (member.state == State::Failed) return;
  }
  Settle(member, member.file.PutInPlace(), State::Placed);
  ReplacementStep();
}

// The directories are synced together; the crash points stay one a directory.
void ReplacementGroup::SyncDirectories() const {
  std::set<std::string> synced;
  std::vector<std::string> directories;
  for (const Member& member : members_) {
    if (member.state != State::Placed) continue;
    std::string directory = member.file.DirectoryToSync();
    if (!directory.empty() && synced.insert(directory).second) directories.push_back(directory);
  }
  ReplacementFile::SyncDirectories(directories);
  for (std::size_t i = 0; i < directories.size(); ++i) ReplacementStep();
}

void ReplacementGroup::Settle(Member& member, bool ok, State next) { member.state = ok ? next : State::Failed; }

}  // namespace taly::platform
