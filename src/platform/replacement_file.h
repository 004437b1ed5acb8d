// Safe replacement of the files the sysop owns (lists, the stat file, position
// files): the new content goes to a temporary file beside the target, and only a
// complete file, made durable, is renamed over it. A crash or a full disk at any
// moment leaves a complete old or new copy.
//
// A target that is a symbolic link is replaced behind the link: the temporary
// file goes beside the link's final target and is renamed over that target, so
// the link stays a link. The new file keeps the old one's permission bits and,
// where the system allows it, its owner and group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <string_view>

namespace taly::platform {

// The stage of a replacement at which it failed.
// Changed: the target no longer held what the new content was made from.
enum class ReplacementStage { None, Create, Write, Sync, Backup, Rename, Changed };

// Why a replacement failed: which target, at which stage, and the system's reason.
struct ReplacementFailure {
  std::string target;  // the path given to Begin
  ReplacementStage stage = ReplacementStage::None;
  int number = 0;      // an errno-style number
  std::string reason;  // the system's text for it ("No space left on device")
};

// A key that two target paths share exactly when replacing either one replaces
// the same file: symbolic links followed and, on POSIX hosts, by device and
// inode where the file exists (so two links to one list, or two of its hard
// links, give one key). Empty, with the last error set, when the path cannot
// be mapped or a link cannot be read.
std::string ReplacementTargetKey(const std::string& targetPath);

class ReplacementFile {
 public:
  ReplacementFile() = default;
  // Removes the temporary file unless Commit succeeded.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Takes over the other file's temporary file; the other is left empty.
  ReplacementFile(ReplacementFile&& other) noexcept;
  // Abandons this file's own temporary file, then takes over the other's.
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;

  // Creates the temporary file in the target's directory (behind a symbolic
  // link, in the directory of the link's final target). The target may be missing.
  bool Begin(const std::string& target);
  // Appends bytes to the temporary file; false once any write has failed.
  bool Write(std::string_view bytes);
  // Hands the bytes written so far to the system at once and lets go of the
  // buffer of the writes (the target still changes only on Commit).
  bool Flush();
  // Puts the file in place as a ReplacementGroup of one: made durable, then
  // under the target's exact host name, with the old target's permission bits
  // and owner. With a backup path, the old target (when there is one) is first
  // kept under that name, replacing an older backup; the target's name never
  // stops naming a complete file. On failure the temporary file is removed, the
  // target is left alone, and Failure() and the last error say why.
  bool Commit(const std::string& backupPath = std::string());
  // What a look at the target right before the rename found: how long the
  // beginning of its bytes is that the new content was made from (all of them:
  // the target is as read; fewer: another program appended the rest), or none
  // when they do not begin with it. exists is false when there is no target.
  using ReadCheck = std::function<std::optional<std::size_t>(bool exists, std::string_view bytes)>;
  // Makes the commit read the target after the backup is kept and right before
  // the rename, and ask holdsWhatWasRead about it. When the target no longer
  // begins with what was read, the commit fails at the stage Changed, the
  // target keeps what another program wrote, and the caller works again from
  // that. What another program appended is kept: the bytes seen behind what
  // was read, and those it appends to the old target later through a handle it
  // opened before the rename (seen in the backup where the backup is the old
  // file itself, a hard link), are appended to the new target once the group
  // is committed.
  void ReplaceOnlyIf(ReadCheck holdsWhatWasRead) {
    holdsWhatWasRead_ = std::move(holdsWhatWasRead);
    asRead_.reset();  // the last look asked for is the one made
  }
  // The same look as ReplaceOnlyIf's, for a target that held asRead itself
  // when the new content was made from it: the target must exist and begin
  // with those bytes, and what follows them is kept as appended. The target is
  // read a piece at a time and compared, never held whole; the caller keeps
  // asRead until the commit is done.
  void ReplaceOnlyIfItBeginsWith(std::string_view asRead);
  // Gives the look right before the rename a string to read the target into:
  // its room, not its bytes, so that a target of many megabytes is not read
  // into memory that must first be made (the new content, once written, lends
  // its own). Room lent while written bytes wait in the buffer of the writes
  // is let go at once: the look reads into that buffer.
  void LendRoomForTheLook(std::string room);
  // After a commit: whether the look right before the rename found bytes that
  // another program had appended to what was read, kept behind the new content.
  bool KeptAppends() const { return keptAppends_; }
  // Removes the temporary file; the target is untouched.
  void Abandon();
  // The path given to Begin.
  const std::string& Target() const { return target_; }
  // Why the replacement failed; its stage is None while nothing has failed.
  const ReplacementFailure& Failure() const { return failure_; }

 private:
  friend class ReplacementGroup;

  std::string target_;
  std::string targetHost_;  // the final target, behind any symbolic link
  bool behindLink_ = false;
  std::string tempHost_;
  std::intptr_t handle_ = -1;
  bool failed_ = false;
  std::string pending_;
  ReplacementFailure failure_;
  ReadCheck holdsWhatWasRead_;
  std::optional<std::string_view> asRead_;  // set by ReplaceOnlyIfItBeginsWith
  std::size_t readLength_ = 0;  // of the target at that look: the length of what was read
  std::string appended_;        // of the target at that look: what followed it
  bool keptAppends_ = false;    // that look found appended bytes
  bool lookFoundTarget_ = false;  // that look opened the target and let it be replaced
  std::string room_;            // what that look reads the target into
  std::string backupPath_;      // as given to KeepBackup
  std::uint64_t begun_ = 0;     // the number of this file's Begin among the run's
  bool flushedWithItsFileSystem_ = false;  // durable already: a SyncInFlight did it
  // The file system of the temporary file, once a look at it has seen it.
  std::optional<std::uint64_t> tempFileSystem_;

  bool FlushPending();
  // Writes bytes to the temporary file, after the write fault point.
  bool WriteAfterFaultPoint(std::string_view bytes);
  // Keeps the last error as this file's failure at the stage, removes the
  // temporary file, and gives false.
  bool RecordFailure(ReplacementStage stage);
  // Records the system's error number as the failure at the stage; gives false.
  bool FailAt(ReplacementStage stage, int number);

  // The stages of a commit, in this order; ReplacementGroup runs each over all
  // of its members before the next. Each records its failure; the fault point
  // of each stage comes before its system calls, on every platform alike
  // (replacement_file_common.cc).
  // Writes what is still buffered.
  bool FinishWrites();
  // Makes durable together, with one flush of their file system, the files
  // (given what they keep of the old target by TakeOverOwnerAndMode) that lie
  // on a file system with least or more of them, where the platform's flush
  // reports each file's write errors and is as durable as a sync of each; the
  // others are left to MakeDurable. A batch whose flush fails is left to it as
  // well. In two halves, so that the caller may write other files while the
  // flushes run: the constructor picks the batches (and takes their fault
  // points) and, beside, starts their flushes on a thread of their own (here
  // and now when beside is false or no thread can be started); Wait waits for
  // them and leaves each file of a batch whose flush succeeded durable. Between
  // the two the files stay open and untouched; they may move (Wait is given
  // them again, in the same order). One destroyed unwaited waits for its flushes.
  class SyncInFlight {
   public:
    SyncInFlight(const std::vector<ReplacementFile*>& files, std::size_t least, bool beside);
    ~SyncInFlight();
    SyncInFlight(const SyncInFlight&) = delete;
    SyncInFlight& operator=(const SyncInFlight&) = delete;

    // Whether a flush was begun: without one, Wait has nothing to wait for.
    bool Flushing() const { return !batches_.empty(); }
    void Wait(const std::vector<ReplacementFile*>& files);

   private:
    struct Batch {
      std::vector<std::size_t> files;  // their places in the files given
      int handle = -1;                 // the one the flush is asked through
      int error = 0;                   // what the flush gave: 0 when it succeeded
    };
    void FlushAll();

    std::vector<Batch> batches_;
    std::thread flusher_;
  };
  // Whether the process may hold the files of two batches of kMostOpenMembers
  // open at once, besides what else it holds, as a flush beside the writing of
  // the next batch needs.
  static bool RoomForTwoBatches(std::size_t batch);
  // Asks the system to start writing the file out, without waiting, unless
  // a SyncInFlight made it durable already.
  void StartWritebackUnlessFlushed();
  // Waits until the file's data is on disk, unless a SyncInFlight did, and closes it.
  bool MakeDurable();
  // Keeps the old target (when there is one) under the backup path.
  bool KeepBackup(const std::string& backupPath);
  // While one lives, the old backups that KeepBackup replaces are let go of
  // in the background where the platform can: the blocks they held are given
  // back to the file system (and the disk told of them) while the commit goes
  // on. The names change as they would without it; its end waits for the rest.
  class OldBackupRelease {
   public:
    // Does nothing unless backupsKept: a commit that replaces no backup has
    // nothing to let go of.
    explicit OldBackupRelease(bool backupsKept);
    ~OldBackupRelease();
    OldBackupRelease(const OldBackupRelease&) = delete;
    OldBackupRelease& operator=(const OldBackupRelease&) = delete;

   private:
    bool started_ = false;
  };
  // Renames the temporary file over the target.
  bool PutInPlace();
  // Whether the target still holds what holdsWhatWasRead wants, or begins with
  // asRead_ (true without either).
  bool TargetHoldsWhatWasRead();
  // Whether the target begins with asRead_, reading it a piece at a time.
  bool TargetBeginsWithWhatWasRead();
  // How long the beginning of bytes (the old target as it stands) is that
  // holds what was read, as the look decides it.
  std::optional<std::size_t> LengthAsReadIn(std::string_view bytes) const;
  // Appends to the new target what another program appended to the old one.
  void CatchUpWithTheOldTarget();
  // The directory whose entries the rename changed, to be synced once for all
  // members; empty where the rename is durable by itself.
  std::string DirectoryToSync() const;
  // Makes the renames in the directory durable.
  static void SyncDirectory(const std::string& directory);
  // Makes the renames in all the directories durable, with one flush of each
  // file system that holds several of them.
  static void SyncDirectories(const std::vector<std::string>& directories);
  // The ReplacementTargetKey of the file that this one replaces.
  std::string TargetKey() const;

  // The primitives each platform supplies (replacement_file_<platform>.cc); each
  // gives false with the last error set, and none records a failure itself.
  // Sets targetHost_ and behindLink_ for the target path.
  bool FindTargetHost(const std::string& target);
  // Creates the temporary file beside targetHost_; sets tempHost_ and handle_.
  bool CreateTemp();
  // Writes all the bytes to the temporary file.
  bool WriteToTemp(const char* data, std::size_t size);
  // Gives the temporary file what it keeps of the old target before the sync
  // (owner and permission bits where the platform keeps them there).
  void TakeOverOwnerAndMode();
  // Asks the system to start writing the file out, without waiting (a hint).
  void StartWriteback();
  // Waits until the temporary file's data is on disk.
  bool SyncTemp();
  // The files grouped by their file system: the groups of least or more files
  // on a file system whose flush may stand in for their syncs; none where the
  // platform has no such flush.
  static std::vector<std::vector<ReplacementFile*>> BatchesByFileSystem(const std::vector<ReplacementFile*>& files,
                                                                        std::size_t least);
  // The handle of the batch's file that the flush of their file system is asked
  // through (-1 where there is no such flush).
  static int FlushHandleOf(const std::vector<ReplacementFile*>& batch);
  // Flushes the file system of the file of that handle and waits for it; 0, or
  // the system's error number when any write failed. It leaves the last error
  // alone: it may run beside the caller.
  static int FlushFileSystemThrough(int handle);
  // Whether there is an old target to keep a backup of.
  bool TargetExists() const;
  // Keeps the old target under the backup path; the target itself stays.
  bool CopyTargetTo(const std::string& backupPath);
  // Moves the temporary file over the target (lookFoundTarget_: right after
  // the look found it in place).
  bool MoveTempOverTarget();
  // Closes the temporary file's handle and forgets it.
  void CloseTemp();
  // Deletes the temporary file and forgets its name.
  void RemoveTemp();
};

}  // namespace taly::platform
