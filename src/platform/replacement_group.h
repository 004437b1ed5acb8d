// Several replacement files put in place together, so that the cost of making
// them durable is paid once for the lot instead of once a file: every new file
// is complete first, then made durable in one pass a batch, then each backup is
// kept and each rename done (those of the earlier batches while the last
// batch's flush runs), then each directory the renames changed is synced once.
// Every file is still durable before its rename, so a crash or a power loss at
// any moment leaves each target whole, old or new.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/replacement_file.h"

namespace taly::platform {

// The outcome of a group commit.
enum class GroupCommitResult { AllReplaced, SomeFailed };

class ReplacementGroup {
 public:
  ReplacementGroup() = default;
  // Removes the temporary files of the members that were not put in place.
  ~ReplacementGroup() = default;
  ReplacementGroup(const ReplacementGroup&) = delete;
  ReplacementGroup& operator=(const ReplacementGroup&) = delete;

  // Takes a file whose writes are done (one that failed at Begin or at a write
  // too: it fails in Commit with that reason), to be put in place by Commit,
  // keeping the old target under backupPath when that is given. Gives the
  // member's index. Add each file as soon as its writes are done: the group
  // holds at most kMostOpenMembers of them open, and makes the earlier ones
  // durable (and closes them) when it would hold more. A file whose target is
  // the same file as an earlier member's (ReplacementTargetKey) fails at once,
  // its reason naming that member: the second rename would undo the first.
  std::size_t Add(ReplacementFile&& file, const std::string& backupPath = std::string());
  // Puts every member that has not failed in place. A member that fails at any
  // stage keeps its old target, its temporary file is removed, and Failure()
  // says why; the other members are replaced all the same. The last error is
  // set to the first failure's reason. Committing again does nothing more.
  GroupCommitResult Commit();
  // How the member of that index fared: its stage is None unless it failed.
  const ReplacementFailure& Failure(std::size_t member) const { return members_[member].file.Failure(); }
  // Whether the member of that index kept bytes appended to its target meanwhile
  // (ReplacementFile::KeptAppends).
  bool KeptAppends(std::size_t member) const { return members_[member].file.KeptAppends(); }
  // The failures of the members that failed, in the order the members were added.
  std::vector<ReplacementFailure> Failures() const;
  // The number of members.
  std::size_t Size() const { return members_.size(); }

  // The most members whose files the group keeps open at once.
  static constexpr std::size_t kMostOpenMembers = 128;
  // The fewest members on one file system that are made durable with one flush
  // of it where the platform can: fewer are synced one by one, which costs less.
  static constexpr std::size_t kLeastFlushedTogether = 16;

 private:
  enum class State { Open, Durable, Placed, Failed };
  struct Member {
    ReplacementFile file;
    std::string backupPath;
    State state = State::Open;
  };
  std::vector<Member> members_;
  std::map<std::string, std::size_t> memberOfTarget_;  // by ReplacementTargetKey
  std::size_t firstOpen_ = 0;  // members before it are no longer open, or their flush is in flight
  // The flush of the members from flightStart_ to firstOpen_, running while the
  // next members are written; ends before members_ does.
  std::optional<ReplacementFile::SyncInFlight> inFlight_;
  std::size_t flightStart_ = 0;

  // Fails the new member when an earlier one replaces the same file.
  void RefuseSecondMemberOfATarget(Member& member);
  // Makes every member still open durable, in one pass of syncs; with beside,
  // the flush of their file system is left to run beside the caller's next
  // work where it can, and the members stay open until SettleFlight, which the
  // next batch or Commit calls first.
  void StartMakingOpenMembersDurable(bool beside);
  // Waits for the flush in flight and makes its members durable.
  void SettleFlight();
  // The members from first to end that are still open.
  std::vector<ReplacementFile*> OpenMembers(std::size_t first, std::size_t end);
  // Whether a member that is to be put in place (durable, or open still) keeps a backup.
  bool KeepsABackup() const;
  // Keeps the member's backup and renames it over its target.
  void PutInPlace(Member& member);
  // Syncs each directory that the renames changed, once.
  void SyncDirectories() const;
  // Sets the member's state from the outcome of a stage.
  static void Settle(Member& member, bool ok, State next);
};

}  // namespace taly::platform
