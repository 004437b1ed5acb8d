// The files a run journal names, behind one narrow seam: the recovery reads,
// replaces, appends and removes files only through a JournalDisk, so that its
// tests can run it on a disk in memory and stop it after any step.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/run_journal.h"
#include "lists/fingerprint.h"
#include "lists/spliced_text.h"
#include "platform/files.h"

namespace taly {

// One file of a ReplaceTogether: the path, its new bytes, where its old
// content is kept (empty: nowhere) and, when set, what the file held when the
// new bytes were made from it: the file is then replaced only while it still
// holds that, or (appendsKept) that with more bytes behind, which go behind
// the new bytes too (platform::ReplacementFile::ReplaceOnlyIf). With baseAsRead,
// the bytes' base is what the file held (asRead its fingerprint): the look
// compares the file with it and keeps appends.
struct GroupMember {
  std::string path;
  SplicedText bytes;
  std::string backupPath;
  std::optional<Fingerprint> asRead;
  bool appendsKept = false;
  bool baseAsRead = false;
};

// How one member of a ReplaceTogether fared: replaced, or why not.
struct MemberResult {
  bool replaced = false;
  int error = 0;
  std::string reason;
  bool changedSince = false;  // not replaced: just before its rename the file no longer held asRead
  bool keptAppends = false;   // replaced: bytes appended to asRead meanwhile went behind the new bytes
};

class JournalDisk {
 public:
  virtual ~JournalDisk() = default;

  // Reads a file's bytes from offset to its end (none when offset is at or past
  // the end) and gives its whole size; Missing when there is no such file.
  virtual platform::OpenResult ReadFrom(const std::string& path, std::uint64_t offset, std::string& bytes,
                                        std::uint64_t& size) = 0;
  // Replaces a file with bytes through a complete temporary file, first keeping
  // the old file (when there is one) under backupPath unless that is empty; on
  // false the file is as it was.
  virtual bool Replace(const std::string& path, std::string_view bytes, const std::string& backupPath) = 0;
  // Replaces a file as Replace does, keeping no backup, with the bytes that
  // write hands, in order, to the sink it is given: a large file need never be
  // held whole. This one gathers them and calls Replace.
  virtual bool ReplaceInPieces(const std::string& path, const std::function<void(const JournalPieceSink&)>& write);
  // Replaces every member as Replace does, together: each new file is complete
  // and durable before the first rename, so the cost of durability is paid once
  // for the lot; each file ends new or as it was. A member with asRead is
  // looked at right before its rename and left as it is when another program
  // changed it. The members' bytes may be released on the way. One result a
  // member, in order.
  virtual std::vector<MemberResult> ReplaceTogether(std::vector<GroupMember>& members) = 0;
  // Appends bytes to the file, untranslated, creating it when missing. True means
  // only that they were handed to the system; whether they arrived whole is
  // told by reading the file again, and the last error, cleared first, then
  // holds the failure of a write that did not get through.
  virtual bool Append(const std::string& path, std::string_view bytes) = 0;
  // Deletes a file; true when it is gone, also when there was none.
  virtual bool Remove(const std::string& path) = 0;
  // The system's number for the last failure of a call above.
  virtual int LastErrorNumber() const = 0;
  // The system's description of the last failure of a call above.
  virtual std::string LastErrorText() const = 0;
};

// Reads a whole file through the disk.
platform::OpenResult ReadWhole(JournalDisk& disk, const std::string& path, std::string& bytes);

// The files of the running platform, each replaced through platform::ReplacementFile
// (a group through one platform::ReplacementGroup). An append and a removal each
// count as a step of the platform's fault injection, as every stage of a
// replacement does, so that a test can end a run after any change it makes.
class PlatformJournalDisk : public JournalDisk {
 public:
  platform::OpenResult ReadFrom(const std::string& path, std::uint64_t offset, std::string& bytes,
                                std::uint64_t& size) override;
  bool Replace(const std::string& path, std::string_view bytes, const std::string& backupPath) override;
  // Writes each piece to the temporary file as it comes.
  bool ReplaceInPieces(const std::string& path, const std::function<void(const JournalPieceSink&)>& write) override;
  std::vector<MemberResult> ReplaceTogether(std::vector<GroupMember>& members) override;
  bool Append(const std::string& path, std::string_view bytes) override;
  bool Remove(const std::string& path) override;
  int LastErrorNumber() const override;
  std::string LastErrorText() const override;
};

}  // namespace taly
