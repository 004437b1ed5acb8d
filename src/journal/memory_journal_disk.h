// A JournalDisk in memory for tests: files as bytes, paths that refuse to be read
// or written, a change that fails, and a copy of the disk after every change, so
// that a test can take up the disk as a crash after any step would leave it.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "journal/journal_disk.h"

namespace taly::testing {

class MemoryJournalDisk : public JournalDisk {
 public:
  using Files = std::map<std::string, std::string>;

  explicit MemoryJournalDisk(Files start = {}) : files(std::move(start)) {}

  platform::OpenResult ReadFrom(const std::string& path, std::uint64_t offset, std::string& bytes,
                                std::uint64_t& size) override;
  bool Replace(const std::string& path, std::string_view bytes, const std::string& backupPath) override;
  // The members one after the other, each a change of its own; a member with
  // asRead is first looked at (after beforeCheck has had its turn).
  std::vector<MemberResult> ReplaceTogether(std::vector<GroupMember>& members) override;
  // A failing append, like a write that meets a full disk, leaves the first half of the bytes.
  bool Append(const std::string& path, std::string_view bytes) override;
  bool Remove(const std::string& path) override;
  int LastErrorNumber() const override { return error_; }
  std::string LastErrorText() const override { return reason_; }

  Files files;
  std::set<std::string> readOnly;    // Replace and Append fail with "Permission denied"
  std::set<std::string> unreadable;  // ReadFrom fails with "Input/output error"
  int failChange = 0;                // the n-th change from now fails with "No space left on device"
  std::vector<Files> afterChange;    // the files after each change; an append also leaves its first half
  std::vector<std::string> changes;  // "replace <path>", "append <path>", "remove <path>", in order
  // Another program at work: called with the files before each read, change
  // and look at a member's file, so that a test can change them at that moment.
  std::function<void(Files&)> beforeEachCall;

 private:
  // Counts a change; false (with the error set) when this one is to fail.
  bool MayChange(const std::string& what, const std::string& path);
  bool Fail(int error, const char* reason);
  void Record() { afterChange.push_back(files); }
  void OtherProgram() {
    if (beforeEachCall && !checked_) beforeEachCall(files);
  }
  // Whether the member's file still holds what asRead says; appended gets
  // what another program appended behind it, where that is kept.
  bool StillHolds(const GroupMember& member, std::string& appended);
  int error_ = 0;
  std::string reason_;
  bool checked_ = false;  // a member was just looked at and is being replaced
};

}  // namespace taly::testing
