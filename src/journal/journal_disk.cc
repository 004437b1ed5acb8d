// The running platform's files as a JournalDisk.
#include "journal/journal_disk.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/step_point.h"
#include "platform/replacement_file.h"
#include "platform/replacement_group.h"

namespace taly {
namespace {

// The size from which a list's old backup is asked to let its cached pages go.
constexpr std::size_t kBigList = std::size_t{1} << 20;

// Reads everything from the file's current place to its end.
bool ReadRest(platform::InputFile& file, std::string& bytes) {
  char chunk[1 << 16];
  for (;;) {
    long long n = file.Read(chunk, sizeof chunk);
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

bool JournalDisk::ReplaceInPieces(const std::string& path, const std::function<void(const JournalPieceSink&)>& write) {
  std::string bytes;
  write([&bytes](std::string_view piece) { bytes.append(piece); });
  return Replace(path, bytes, std::string());
}

platform::OpenResult ReadWhole(JournalDisk& disk, const std::string& path, std::string& bytes) {
  std::uint64_t size = 0;
  return disk.ReadFrom(path, 0, bytes, size);
}

platform::OpenResult PlatformJournalDisk::ReadFrom(const std::string& path, std::uint64_t offset, std::string& bytes,
                                                   std::uint64_t& size) {
  bytes.clear();
  platform::InputFile file;
  platform::OpenResult opened = file.Open(path, platform::Share::DenyNone);
  if (opened != platform::OpenResult::Ok) return opened;
  if (!file.Size(size)) return platform::OpenResult::Failed;
  if (offset >= size) return platform::OpenResult::Ok;
  // A list may be tens of megabytes: its string is made at its size once.
  bytes.reserve(static_cast<std::size_t>(size - offset));
  if (!file.Seek(offset) || !ReadRest(file, bytes)) return platform::OpenResult::Failed;
  return platform::OpenResult::Ok;
}

bool PlatformJournalDisk::Replace(const std::string& path, std::string_view bytes, const std::string& backupPath) {
  platform::ReplacementFile file;
  return file.Begin(path) && file.Write(bytes) && file.Commit(backupPath);
}

bool PlatformJournalDisk::ReplaceInPieces(const std::string& path,
                                          const std::function<void(const JournalPieceSink&)>& write) {
  platform::ReplacementFile file;
  bool written = file.Begin(path);
  write([&](std::string_view piece) { written = written && file.Write(piece); });
  return written && file.Commit(std::string());
}

std::vector<MemberResult> PlatformJournalDisk::ReplaceTogether(std::vector<GroupMember>& members) {
  platform::ReplacementGroup group;
  for (GroupMember& member : members) {
    // The old backup goes once the new list is in place; the memory that
    // holds its pages takes the new list's bytes now, instead of memory that
    // the system must first make ready (the bulk of writing a big list).
    if (!member.backupPath.empty() && member.bytes.Size() >= kBigList) platform::LetCachedPagesGo(member.backupPath);
    platform::ReplacementFile file;
    if (file.Begin(member.path)) member.bytes.ForEachPiece([&file](std::string_view piece) { file.Write(piece); });
    if (member.baseAsRead) {
      // The bytes read stay until the commit for the look, and are all the
      // member holds: nothing waits in the buffer of the writes.
      file.Flush();
      file.ReplaceOnlyIfItBeginsWith(member.bytes.Base());
      group.Add(std::move(file), member.backupPath);
      continue;
    }
    // Once written, the new bytes' room serves the look before the rename.
    if (member.asRead) file.LendRoomForTheLook(member.bytes.TakeBase());
    member.bytes = SplicedText();
    if (member.asRead) {
      file.ReplaceOnlyIf([asRead = *member.asRead, appends = member.appendsKept](bool exists, std::string_view bytes) {
        return LengthAsRead(asRead, appends, exists, bytes);
      });
    }
    group.Add(std::move(file), member.backupPath);
  }
  group.Commit();
  for (GroupMember& member : members) member.bytes = SplicedText();
  std::vector<MemberResult> results;
  for (std::size_t i = 0; i < group.Size(); ++i) {
    const platform::ReplacementFailure& failure = group.Failure(i);
    results.push_back({.replaced = failure.stage == platform::ReplacementStage::None,
                       .error = failure.number,
                       .reason = failure.reason,
                       .changedSince = failure.stage == platform::ReplacementStage::Changed,
                       .keptAppends = group.KeptAppends(i)});
  }
  return results;
}

bool PlatformJournalDisk::Append(const std::string& path, std::string_view bytes) {
  platform::SetLastError(0, std::string());
  platform::AppendFile file;
  if (!file.Open(path, false)) return false;
  file.Write(bytes);
  file.Close();
  platform::FileStepPoint();
  return true;
}

bool PlatformJournalDisk::Remove(const std::string& path) {
  if (platform::FileExists(path) && !platform::RemoveFile(path)) return false;
  platform::FileStepPoint();
  return true;
}

int PlatformJournalDisk::LastErrorNumber() const { return platform::LastErrorNumber(); }

std::string PlatformJournalDisk::LastErrorText() const { return platform::LastErrorText(); }

}  // namespace taly
