// The parts of the safe file replacement that are the same on every platform:
// the buffering of the new content, each stage of a commit with its fault point
// ahead of the platform's primitives, the record of a failure, the clean-up of
// an unfinished file, and the commit of a single file as a group of one.
#include <algorithm>
#include <cerrno>
#include <map>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "platform/files.h"
#include "platform/replacement_file.h"
#include "platform/replacement_group.h"

namespace taly::platform {

namespace {

// Whether the file at path is longer than length; false when it cannot be sized.
bool LongerThan(const std::string& path, std::size_t length) {
  std::uint64_t size = 0;
  return FileSizeOf(path, size) && size > length;
}

}  // namespace

ReplacementFile::~ReplacementFile() { Abandon(); }

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept { *this = std::move(other); }

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this == &other) return *this;
  Abandon();
  target_ = std::move(other.target_);
  targetHost_ = std::move(other.targetHost_);
  behindLink_ = other.behindLink_;
  tempHost_ = std::exchange(other.tempHost_, std::string());
  handle_ = std::exchange(other.handle_, -1);
  failed_ = std::exchange(other.failed_, false);
  pending_ = std::exchange(other.pending_, std::string());
  failure_ = std::exchange(other.failure_, ReplacementFailure());
  holdsWhatWasRead_ = std::exchange(other.holdsWhatWasRead_, nullptr);
  asRead_ = std::exchange(other.asRead_, std::nullopt);
  readLength_ = other.readLength_;
  appended_ = std::move(other.appended_);
  keptAppends_ = other.keptAppends_;
  lookFoundTarget_ = other.lookFoundTarget_;
  room_ = std::move(other.room_);
  backupPath_ = std::move(other.backupPath_);
  begun_ = other.begun_;
  flushedWithItsFileSystem_ = std::exchange(other.flushedWithItsFileSystem_, false);
  tempFileSystem_ = std::exchange(other.tempFileSystem_, std::nullopt);
  return *this;
}

bool ReplacementFile::Begin(const std::string& target) {
  Abandon();
  failed_ = false;
  target_ = target;
  failure_ = ReplacementFailure{target, ReplacementStage::None, 0, std::string()};
  static std::uint64_t begun = 0;
  begun_ = ++begun;
  flushedWithItsFileSystem_ = false;
  tempFileSystem_.reset();
  if (!FindTargetHost(target)) return RecordFailure(ReplacementStage::Create);
  if (ShouldFail(FaultPoint::Create)) return FailAt(ReplacementStage::Create, EACCES);
  return CreateTemp() || RecordFailure(ReplacementStage::Create);
}

// Small writes gather in pending_; bytes that would fill it go out from the
// caller's own string, behind what is pending, so that a list of many megabytes
// is not copied once more on its way to the file.
bool ReplacementFile::Write(std::string_view bytes) {
  if (handle_ == -1 || failed_) return false;
  if (pending_.size() + bytes.size() < (1u << 16)) {
    pending_.append(bytes);
    return true;
  }
  if (!FlushPending()) return false;
  return WriteAfterFaultPoint(bytes) || RecordFailure(ReplacementStage::Write);
}

bool ReplacementFile::Flush() {
  bool written = FlushPending();
  std::string().swap(pending_);
  return written;
}

bool ReplacementFile::FlushPending() {
  if (failed_ || handle_ == -1) return false;
  bool written = pending_.empty() || WriteAfterFaultPoint(pending_);
  pending_.clear();
  return written || RecordFailure(ReplacementStage::Write);
}

bool ReplacementFile::WriteAfterFaultPoint(std::string_view bytes) {
  if (ShouldFail(FaultPoint::Write)) {
    SetLastErrorFromSystem(ENOSPC);
    return false;
  }
  return WriteToTemp(bytes.data(), bytes.size());
}

bool ReplacementFile::FinishWrites() { return FlushPending(); }

void ReplacementFile::StartWritebackUnlessFlushed() {
  if (!flushedWithItsFileSystem_) StartWriteback();
}

// A flush that fails leaves its batch to MakeDurable, which syncs each file by
// itself while it is still open: each file that cannot be made durable then
// fails with its own reason, and only those; a sync reports the write errors
// of its file even when the flush wrote the data out. No file is renamed over
// its target before either the flush or its own sync said it is on disk.
ReplacementFile::SyncInFlight::SyncInFlight(const std::vector<ReplacementFile*>& files, std::size_t least,
                                            bool beside) {
  std::map<const ReplacementFile*, std::size_t> placeOf;
  for (std::size_t i = 0; i < files.size(); ++i) placeOf[files[i]] = i;
  for (const std::vector<ReplacementFile*>& batch : BatchesByFileSystem(files, least)) {
    Batch flushed;
    // A flush that the fault point fails is not asked for; it fails at Wait,
    // with the last error left alone, as a flush of its own would.
    flushed.handle = ShouldFail(FaultPoint::FlushTogether) ? -1 : FlushHandleOf(batch);
    for (const ReplacementFile* file : batch) flushed.files.push_back(placeOf[file]);
    batches_.push_back(std::move(flushed));
  }
  if (batches_.empty()) return;
  if (beside) {
    try {
      flusher_ = std::thread([this] { FlushAll(); });
      return;
    } catch (const std::system_error&) {
    }
  }
  FlushAll();
}

ReplacementFile::SyncInFlight::~SyncInFlight() {
  if (flusher_.joinable()) flusher_.join();
}

void ReplacementFile::SyncInFlight::FlushAll() {
  for (Batch& batch : batches_) batch.error = batch.handle == -1 ? -1 : FlushFileSystemThrough(batch.handle);
}

void ReplacementFile::SyncInFlight::Wait(const std::vector<ReplacementFile*>& files) {
  if (flusher_.joinable()) flusher_.join();
  for (const Batch& batch : batches_) {
    if (batch.error > 0) SetLastErrorFromSystem(batch.error);
    if (batch.error != 0) continue;
    for (std::size_t file : batch.files) files[file]->flushedWithItsFileSystem_ = true;
  }
  batches_.clear();
}

bool ReplacementFile::MakeDurable() {
  if (!std::exchange(flushedWithItsFileSystem_, false)) {
    if (ShouldFail(FaultPoint::Flush)) return FailAt(ReplacementStage::Sync, EIO);
    if (!SyncTemp()) return RecordFailure(ReplacementStage::Sync);
  }
  CloseTemp();
  return true;
}

bool ReplacementFile::KeepBackup(const std::string& backupPath) {
  backupPath_ = backupPath;
  if (!TargetExists()) return true;
  if (ShouldFail(FaultPoint::Backup)) return FailAt(ReplacementStage::Backup, EIO);
  if (CopyTargetTo(backupPath)) return true;
  // The failure is the backup's, not the target's: the reason says which file.
  RecordFailure(ReplacementStage::Backup);
  failure_.reason = "the backup " + HostPathOf(backupPath) + ": " + failure_.reason;
  return false;
}

// The check of the target and the rename follow each other with nothing
// between them: what another program writes in that gap is all it can lose.
bool ReplacementFile::PutInPlace() {
  if (ShouldFail(FaultPoint::Rename)) return FailAt(ReplacementStage::Rename, EIO);
  if (!TargetHoldsWhatWasRead()) {
    SetLastError(0, "changed by another program while it was rewritten");
    return RecordFailure(ReplacementStage::Changed);
  }
  if (!MoveTempOverTarget()) return RecordFailure(ReplacementStage::Rename);
  tempHost_.clear();
  return true;
}

void ReplacementFile::LendRoomForTheLook(std::string room) {
  if (pending_.empty()) room_ = std::move(room);
}

void ReplacementFile::ReplaceOnlyIfItBeginsWith(std::string_view asRead) {
  holdsWhatWasRead_ = nullptr;
  asRead_ = asRead;
}

// A target that cannot be read counts as changed: the caller's next read says
// why. The look reads into the larger of the room lent and the buffer of the
// writes, empty by now, and lets it go.
bool ReplacementFile::TargetHoldsWhatWasRead() {
  lookFoundTarget_ = false;
  if (asRead_) return TargetBeginsWithWhatWasRead();
  if (!holdsWhatWasRead_) return true;
  std::string& room = room_.capacity() >= pending_.capacity() ? room_ : pending_;
  std::string bytes = std::exchange(room, std::string());
  OpenResult read = ReadWholeFile(target_, Share::DenyNone, bytes);
  if (read == OpenResult::Failed) return false;
  if (read == OpenResult::Missing) bytes.clear();  // what the room held is no target's
  std::optional<std::size_t> length = holdsWhatWasRead_(read == OpenResult::Ok, bytes);
  if (!length || *length > bytes.size()) return false;
  readLength_ = *length;
  appended_ = bytes.substr(*length);
  keptAppends_ = !appended_.empty();
  lookFoundTarget_ = read == OpenResult::Ok;
  return true;
}

// A missing target no longer holds what was read; one that cannot be read
// counts as changed, as above.
bool ReplacementFile::TargetBeginsWithWhatWasRead() {
  constexpr std::size_t kLookPiece = std::size_t{1} << 18;
  std::string_view asRead = *asRead_;
  InputFile file;
  if (file.Open(target_, Share::DenyNone) != OpenResult::Ok) return false;
  // At least a page, for the bytes another program may have appended.
  constexpr std::size_t kLeastPiece = 4096;
  std::string piece(std::min(std::max(asRead.size() + 1, kLeastPiece), kLookPiece), '\0');
  std::size_t seen = 0;  // of asRead, found in the target
  std::string appended;
  for (;;) {
    long long n = file.Read(piece.data(), piece.size());
    if (n < 0) return false;
    if (n == 0) break;
    std::string_view got(piece.data(), static_cast<std::size_t>(n));
    std::size_t same = std::min(got.size(), asRead.size() - seen);
    if (got.compare(0, same, asRead.substr(seen, same)) != 0) return false;
    seen += same;
    appended.append(got.substr(same));
  }
  if (seen < asRead.size()) return false;
  readLength_ = seen;
  appended_ = std::move(appended);
  keptAppends_ = !appended_.empty();
  lookFoundTarget_ = true;
  return true;
}

std::optional<std::size_t> ReplacementFile::LengthAsReadIn(std::string_view bytes) const {
  if (!asRead_) return holdsWhatWasRead_(true, bytes);
  if (bytes.substr(0, asRead_->size()) != *asRead_) return std::nullopt;
  return asRead_->size();
}

// The backup, when it is the old file itself, holds all that was appended to
// it, also after the look. Only a backup longer than what was seen is read: a
// list of many megabytes is most often left as it was.
void ReplacementFile::CatchUpWithTheOldTarget() {
  if (!holdsWhatWasRead_ && !asRead_) return;
  std::string appended = std::move(appended_);
  std::string old;
  if (!backupPath_.empty() && LongerThan(backupPath_, readLength_ + appended.size()) &&
      ReadWholeFile(backupPath_, Share::DenyNone, old) == OpenResult::Ok &&
      old.size() > readLength_ + appended.size() && LengthAsReadIn(old) == readLength_ &&
      old.compare(readLength_, appended.size(), appended) == 0) {
    appended = old.substr(readLength_);
  }
  if (appended.empty()) return;
  AppendFile file;
  if (!file.Open(target_, false)) return;
  file.Write(appended);
  file.Close();
}

bool ReplacementFile::RecordFailure(ReplacementStage stage) {
  failed_ = true;
  failure_.target = target_;
  failure_.stage = stage;
  failure_.number = LastErrorNumber();
  failure_.reason = LastErrorText();
  Abandon();
  return false;
}

bool ReplacementFile::FailAt(ReplacementStage stage, int number) {
  SetLastErrorFromSystem(number);
  return RecordFailure(stage);
}

void ReplacementFile::Abandon() {
  if (handle_ != -1) CloseTemp();
  if (!tempHost_.empty()) RemoveTemp();
  pending_.clear();
}

bool ReplacementFile::Commit(const std::string& backupPath) {
  std::string target = target_;
  ReplacementGroup group;
  group.Add(std::move(*this), backupPath);
  bool replaced = group.Commit() == GroupCommitResult::AllReplaced;
  target_ = std::move(target);
  failure_ = group.Failure(0);
  keptAppends_ = group.KeptAppends(0);
  failed_ = !replaced;
  return replaced;
}

}  // namespace taly::platform
