// The in-memory disk of the recovery tests.
#include "journal/memory_journal_disk.h"

#include <cerrno>

namespace taly::testing {

// Returns false so that a caller can set the error and give up in one statement. Only Append
// clears the error again, so after a successful Replace or Remove it may still be an older one.
bool MemoryJournalDisk::Fail(int error, const char* reason) {
  error_ = error;
  reason_ = reason;
  return false;
}

// The attempt is listed in changes even when it is then refused; afterChange grows only where
// Record is reached.
bool MemoryJournalDisk::MayChange(const std::string& what, const std::string& path) {
  OtherProgram();
  changes.push_back(what + " " + path);
  // With failChange 2, the first change brings it to 1 and passes, the second brings it to 0 and
  // fails; at 0 the countdown is off and later changes pass.
  if (failChange != 0 && --failChange == 0) return Fail(ENOSPC, "No space left on device");
  if (readOnly.count(path) != 0 && what != "remove") return Fail(EACCES, "Permission denied");
  return true;
}

platform::OpenResult MemoryJournalDisk::ReadFrom(const std::string& path, std::uint64_t offset, std::string& bytes,
                                                 std::uint64_t& size) {
  OtherProgram();
  bytes.clear();
  if (unreadable.count(path) != 0) {
    Fail(EIO, "Input/output error");
    return platform::OpenResult::Failed;
  }
  auto file = files.find(path);
  if (file == files.end()) return platform::OpenResult::Missing;
  size = file->second.size();
  // An offset at or past the end gives Ok with no bytes; substr would throw for one past the end.
  if (offset < size) bytes = file->second.substr(static_cast<std::size_t>(offset));
  return platform::OpenResult::Ok;
}

bool MemoryJournalDisk::Replace(const std::string& path, std::string_view bytes, const std::string& backupPath) {
  if (!MayChange("replace", path)) return false;
  auto old = files.find(path);
  // The backup gets no Record of its own, so no copy in afterChange shows it without the new
  // contents.
  if (old != files.end() && !backupPath.empty()) files[backupPath] = old->second;
  files[path] = std::string(bytes);
  Record();
  return true;
}

std::vector<MemberResult> MemoryJournalDisk::ReplaceTogether(std::vector<GroupMember>& members) {
  std::vector<MemberResult> results;
  for (const GroupMember& member : members) {
    std::string appended;
    if (!StillHolds(member, appended)) {
      results.push_back({false, 0, "changed by another program while it was rewritten", true});
      continue;
    }
    // Nothing else runs between the look at the file and its replacement.
    checked_ = member.asRead.has_value();
    bool replaced = Replace(member.path, member.bytes.Joined() + appended, member.backupPath);
    // Left set, this would keep beforeEachCall silent in all later calls.
    checked_ = false;
    results.push_back({.replaced = replaced,
                       .error = replaced ? 0 : error_,
                       .reason = replaced ? std::string() : reason_,
                       .changedSince = false,
                       .keptAppends = replaced && !appended.empty()});
  }
  return results;
}

bool MemoryJournalDisk::StillHolds(const GroupMember& member, std::string& appended) {
  if (!member.asRead) return true;
  // This comes before the lookup because the callback may change or erase the file.
  OtherProgram();
  auto file = files.find(member.path);
  bool exists = file != files.end();
  std::string_view bytes = exists ? std::string_view(file->second) : std::string_view();
  std::optional<std::size_t> length = LengthAsRead(*member.asRead, member.appendsKept, exists, bytes);
  // A base kept as read is compared byte for byte, as the platform's look does.
  if (member.baseAsRead) {
    const std::string& base = member.bytes.Base();
    // With base "ab", a file "abcd" gives length 2 and "cd" as appended; a file shorter than its
    // base never matches.
    length = exists && bytes.substr(0, base.size()) == base ? std::optional<std::size_t>(base.size()) : std::nullopt;
  }
  if (!length) return false;
  appended = std::string(bytes.substr(*length));
  return true;
}

bool MemoryJournalDisk::Append(const std::string& path, std::string_view bytes) {
  error_ = 0;
  reason_.clear();
  bool whole = MayChange("append", path);
  if (!whole && error_ == EACCES) return false;
  // Five bytes "abcde" are recorded first as "ab", then whole.
  files[path].append(bytes.substr(0, bytes.size() / 2));
  Record();
  if (!whole) return true;
  files[path].append(bytes.substr(bytes.size() / 2));
  Record();
  return true;
}

bool MemoryJournalDisk::Remove(const std::string& path) {
  if (!MayChange("remove", path)) return false;
  // Removing a missing path also succeeds and is recorded.
  files.erase(path);
  Record();
  return true;
}

}  // namespace taly::testing
