// POSIX implementation of the safe file replacement: mkstemp beside the final
// target of any symbolic link, the old owner and permission bits, fsync, a hard
// link for the backup, rename, and an fsync of the directory.
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/background_close_posix.h"
#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "platform/fd_write_posix.h"
#include "platform/file_system_flush_posix.h"
#include "platform/host_links_posix.h"
#include "platform/host_paths.h"
#include "platform/directory_index_posix.h"
#include "platform/replacement_file.h"
#include "platform/replacement_names.h"

namespace taly::platform {
namespace {

bool Fail(int number) {
  SetLastErrorFromSystem(number);
  return false;
}

// A write of the backup's copy, which the write fault point counts too.
bool WriteCopied(int fd, const char* data, std::size_t size) {
  if (ShouldFail(FaultPoint::Write)) return Fail(ENOSPC);
  return WriteAllToFd(fd, data, size);
}

// The id of this process, which names its temporary files: asked of the system
// once, and once more in a child that fork makes.
unsigned long ProcessId() {
  static pid_t pid = 0;
  static bool forgottenOnFork = ::pthread_atfork(nullptr, nullptr, [] { pid = 0; }) == 0;
  if (pid == 0 || !forgottenOnFork) pid = ::getpid();
  return static_cast<unsigned long>(pid);
}

// The effective user of this process, who owns the files it makes: asked of
// the system once, and once more in a child that fork makes. It only tells
// KeepOwner whether a look at the new file may spare the change of owner; the
// new file's own owner and group decide.
uid_t RunningUser() {
  static bool known = false;
  static uid_t user = 0;
  static bool forgottenOnFork = ::pthread_atfork(nullptr, nullptr, [] { known = false; }) == 0;
  if (!known || !forgottenOnFork) user = ::geteuid();
  known = true;
  return user;
}

// Creates a new file with a temporary name beside hostPath, named for it; gives
// its descriptor (closed on exec), or -1 with the last error set.
int CreateBeside(const std::string& hostPath, std::string& tempHost) {
  std::string pattern =
      HostDirectoryOf(hostPath) + "/" + TemporaryFileName(HostNameOf(hostPath), ProcessId(), "XXXXXX");
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = IndexedMkstemp(name.data());
  if (fd < 0) {
    SetLastErrorFromSystem(errno);
    return -1;
  }
  tempHost = name.data();
  return fd;
}

// Copies the file at from into a new file at to, through a temporary file of its own.
bool CopyWhole(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(errno);
  std::string temp;
  int out = CreateBeside(to, temp);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = Fail(errno);
    if (n <= 0) break;
    if (!WriteCopied(out, chunk.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  ok = ok && (::fsync(out) == 0 || Fail(errno));
  ::close(out);
  ::close(in);
  ok = ok && (IndexedRename(temp.c_str(), to.c_str()) == 0 || Fail(errno));
  if (!ok) IndexedUnlink(temp.c_str());
  return ok;
}

// Removes the old backup's name. Its blocks are freed at the last close of the
// file, which on a file system mounted with discard waits for the disk (about
// 0.17 ms for a list of 18 KB on ext4, the slowest step of a list's commit):
// while a background close runs, a descriptor of the file (O_PATH, which
// opens nothing for reading and follows no link) keeps it until that thread
// closes it. The name is gone at once either way, and the file no longer
// holds anything the sysop will be given back: the list itself still exists,
// and a crash before the close leaves the file system to free it.
// True when there was an old backup to remove. The directory index is told by
// the caller, once it knows what took the name's place.
bool RemoveOldBackup(const std::string& backupHost) {
  int held = -1;
#ifdef O_PATH
  if (ClosingInBackground()) held = ::open(backupHost.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
#endif
  bool removed = ::unlink(backupHost.c_str()) == 0;
  if (held >= 0) CloseInBackground(held);
  return removed;
}

// Keeps the current target under the backup name; the target itself stays. An
// old backup replaced by the link leaves the directory's names as they were
// (the same name is back at once), so no spelling found in it is forgotten.
bool MakeBackup(const std::string& targetHost, const std::string& backupHost) {
  bool hadOldBackup = RemoveOldBackup(backupHost);
  if (::link(targetHost.c_str(), backupHost.c_str()) == 0) {
    if (hadOldBackup) {
      NoteHostEntryReplaced(backupHost);
    } else {
      NoteHostEntryAdded(backupHost);
    }
    return true;
  }
  if (hadOldBackup) NoteHostEntryRemoved(backupHost);
  return CopyWhole(targetHost, backupHost);
}

// The extension of a name, its dot included ("" when it has none).
std::string ExtensionOf(const std::string& name) {
  std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// Where the backup of a file behind a symbolic link goes: beside that file, which
// is the one the backup copies, under its name with the backup's extension (the
// backup "files.bak" of a link to "area1.lst" is "area1.bak" beside area1.lst).
// Backups of several links to files of one directory then stay apart.
std::string BackupBesideFinalTarget(const std::string& targetHost, const std::string& backupName) {
  std::string name = HostNameOf(targetHost);
  std::string extension = ExtensionOf(backupName);
  if (extension.empty()) extension = ".bak";
  std::string backup = name.substr(0, name.size() - ExtensionOf(name).size()) + extension;
  if (backup == name) backup = name + extension;
  return HostDirectoryOf(targetHost) + "/" + backup;
}

// The mode of a file that has no predecessor: what creat() would give it.
mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

enum class OwnerKept { Both, GroupOnly, Neither };

// Gives the new file the old one's owner and group where the system allows it.
// Only root may give a file away; a run of another user keeps the old group
// when it is one of that user's groups, and otherwise leaves the new file as
// it was created (the running user's). The replacement goes on either way.
// A new file of the old one's owner (the running user's) that has its group
// too, as most often, is left as it is: a change of owner to the owner and
// group a file has already changes nothing but its change time, which the
// change of mode that follows sets again (the set-id bits it would clear are
// not set on a file just made). That look at the new file gives the file
// system it is on to the batches of the group's flushes.
OwnerKept KeepOwner(int fd, const struct stat& old, std::optional<std::uint64_t>& fileSystem) {
  struct stat made;
  if (old.st_uid == RunningUser() && ::fstat(fd, &made) == 0) {
    fileSystem = static_cast<std::uint64_t>(made.st_dev);
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return OwnerKept::Both;
  }
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return OwnerKept::Both;
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return OwnerKept::GroupOnly;
  return OwnerKept::Neither;
}

// Gives the new file the old one's owner and then its permission bits (in this
// order: a change of owner clears the set-id bits), or a new file's mode.
void KeepOwnerAndMode(int fd, const std::string& targetHost, std::optional<std::uint64_t>& fileSystem) {
  struct stat old;
  if (::stat(targetHost.c_str(), &old) != 0) {
    ::fchmod(fd, NewFileMode());
    return;
  }

  KeepOwner(fd, old, fileSystem);
  ::fchmod(fd, old.st_mode & 07777);
}

std::string KeyOf(const struct stat& st) { return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino); }

// The key of the file at a host path with no link left on it: the file's
// device and inode, or for a missing file its directory's and its name.
std::string KeyOfFinalTarget(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0) return "file " + KeyOf(st);
  if (::stat(HostDirectoryOf(hostPath).c_str(), &st) == 0) return "in " + KeyOf(st) + "/" + HostNameOf(hostPath);
  return "path " + hostPath;
}

// The device of each directory of the group's files, from the look at each
// temporary file that the batches of their durability take: a file made in a
// directory is on that directory's file system, and the group's directory
// syncs come after those looks, in the same commit, which forgets them.
std::map<std::string, dev_t>& DevicesOfDirectoriesToSync() {
  static std::map<std::string, dev_t> devices;
  return devices;
}

// The key of the final target from what the walk of its links saw: the file the
// walk stopped at is no link, so its lstat is its stat.
std::string KeyOfFinalLook(const std::string& hostPath, const FinalLook& final) {
  return final.seen ? "file " + KeyOf(final.st) : KeyOfFinalTarget(hostPath);
}

// The key that the latest Begin's walk found, for the member begun then: the
// group asks for it right after the Begin, with nothing done to the target in
// between.
struct KeyAtBegin {
  std::uint64_t begun = 0;
  std::string key;
};

KeyAtBegin& LatestKeyAtBegin() {
  static KeyAtBegin latest;
  return latest;
}

}  // namespace

// The lookup of a name's spelling most often ends in an lstat of the very
// path the walk of its links begins with, right before it: the walk takes that.
std::string ReplacementTargetKey(const std::string& targetPath) {
  std::string host;
  HostLookup lookup;
  FinalLook final;
  if (!ToHostPath(targetPath, host, lookup) || !FollowSymbolicLinksFrom(host, lookup.look, final)) return std::string();
  return KeyOfFinalLook(host, final);
}

std::string ReplacementFile::TargetKey() const {
  const KeyAtBegin& latest = LatestKeyAtBegin();
  if (latest.begun == begun_ && !latest.key.empty()) return latest.key;
  return KeyOfFinalTarget(targetHost_);
}

bool ReplacementFile::FindTargetHost(const std::string& target) {
  std::string named;
  if (!ToHostPath(target, named)) return false;
  targetHost_ = named;
  FinalLook final;
  if (!FollowTrustedSymbolicLinks(targetHost_, final)) return false;
  behindLink_ = targetHost_ != named;
  LatestKeyAtBegin() = KeyAtBegin{.begun = begun_, .key = final.seen ? "file " + KeyOf(final.st) : std::string()};
  return true;
}

bool ReplacementFile::CreateTemp() {
  int fd = CreateBeside(targetHost_, tempHost_);
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

bool ReplacementFile::WriteToTemp(const char* data, std::size_t size) {
  return WriteAllToFd(static_cast<int>(handle_), data, size);
}

void ReplacementFile::CloseTemp() {
  ::close(static_cast<int>(handle_));
  handle_ = -1;
}

void ReplacementFile::RemoveTemp() {
  IndexedUnlink(tempHost_.c_str());
  tempHost_.clear();
}

// Linux can start the writing out of every file of a group before the first
// fsync waits for its own; the group's syncs then overlap on the disk.
void ReplacementFile::StartWriteback() {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(static_cast<int>(handle_), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void ReplacementFile::TakeOverOwnerAndMode() {
  KeepOwnerAndMode(static_cast<int>(handle_), targetHost_, tempFileSystem_);
}

// fsync rather than fdatasync: the same cost for a new file (its size and blocks
// must reach the disk either way), and the owner and mode just set are then
// durable with the data, whatever the file system orders.
bool ReplacementFile::SyncTemp() { return ::fsync(static_cast<int>(handle_)) == 0 || Fail(errno); }

std::vector<std::vector<ReplacementFile*>> ReplacementFile::BatchesByFileSystem(
    const std::vector<ReplacementFile*>& files, std::size_t least) {
  std::vector<std::vector<ReplacementFile*>> batches;
  if (files.size() < least || !FileSystemFlushReportsWriteErrors()) return batches;
  std::map<dev_t, std::vector<ReplacementFile*>> byDevice;
  for (ReplacementFile* file : files) {
    struct stat st;
    if (file->tempFileSystem_) {
      st.st_dev = static_cast<dev_t>(*file->tempFileSystem_);
    } else if (::fstat(static_cast<int>(file->handle_), &st) != 0) {
      continue;
    }
    byDevice[st.st_dev].push_back(file);
    DevicesOfDirectoriesToSync()[file->DirectoryToSync()] = st.st_dev;
  }
  for (auto& [device, batch] : byDevice) {
    if (batch.size() >= least && FileSystemFlushIsAsDurableAsSync(static_cast<int>(batch.front()->handle_)))
      batches.push_back(std::move(batch));
  }
  return batches;
}

// The flush is asked through the file of the batch that was begun first: it
// reports every write error of the file system since that file was opened,
// which is before any file of the batch was written.
int ReplacementFile::FlushHandleOf(const std::vector<ReplacementFile*>& batch) {
  const ReplacementFile* first = batch.front();
  for (const ReplacementFile* file : batch) {
    if (file->begun_ < first->begun_) first = file;
  }
  return static_cast<int>(first->handle_);
}

int ReplacementFile::FlushFileSystemThrough(int handle) { return platform::FlushFileSystemOf(handle); }

// What else the process holds besides the two batches: the old backups on
// their way to the background close, the lists and logs being read, the
// activity log, the journal, and the system's own.
bool ReplacementFile::RoomForTwoBatches(std::size_t batch) {
  constexpr rlim_t kBesides = 256;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 2 * batch + kBesides;
}

ReplacementFile::OldBackupRelease::OldBackupRelease(bool backupsKept)
    : started_(backupsKept && StartBackgroundClose()) {}

ReplacementFile::OldBackupRelease::~OldBackupRelease() {
  if (started_) FinishBackgroundClose();
}

bool ReplacementFile::TargetExists() const {
  struct stat old;
  return ::stat(targetHost_.c_str(), &old) == 0;
}

bool ReplacementFile::CopyTargetTo(const std::string& backupPath) {
  std::string backupHost;
  if (!ToHostPath(backupPath, backupHost)) return false;
  if (behindLink_) backupHost = BackupBesideFinalTarget(targetHost_, HostNameOf(backupHost));
  return MakeBackup(targetHost_, backupHost);
}

// The look right before the rename opened the target through its program
// path; when that path leads to the target's host path (the lookup gives it
// from what the look's own lookup noted, without a system call), the rename
// needs no look of its own at the target.
bool ReplacementFile::MoveTempOverTarget() {
  std::string looked;
  bool found = lookFoundTarget_ && !behindLink_ && DirectoryIndexInUse() && ToHostPath(target_, looked) &&
               looked == targetHost_;
  int renamed = found ? IndexedRenameOverFoundTarget(tempHost_.c_str(), targetHost_.c_str())
                      : IndexedRename(tempHost_.c_str(), targetHost_.c_str());
  return renamed == 0 || Fail(errno);
}

std::string ReplacementFile::DirectoryToSync() const { return HostDirectoryOf(targetHost_); }

void ReplacementFile::SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A run that replaced lists in 200 directories spent more on 200 directory syncs
// than on the lists themselves (measured: about 40 ms of a 300 ms counting run on
// ext4). The files were each made durable before their renames, so a flush of the
// whole file system (syncfs) makes all the new names durable at once. It also
// writes out what other programs left unwritten, which a busy disk makes slower,
// but a directory sync reports no failure either way.
void ReplacementFile::SyncDirectories(const std::vector<std::string>& directories) {
  std::map<dev_t, std::vector<std::string>> byDevice;
  std::map<std::string, dev_t> known = std::move(DevicesOfDirectoriesToSync());
  DevicesOfDirectoriesToSync().clear();
  for (const std::string& directory : directories) {
    if (auto found = known.find(directory); found != known.end()) {
      byDevice[found->second].push_back(directory);
      continue;
    }
    struct stat st;
    if (::stat(directory.c_str(), &st) == 0) byDevice[st.st_dev].push_back(directory);
  }
  for (const auto& [device, members] : byDevice) {
    if (members.size() == 1) {
      SyncDirectory(members.front());
      continue;
    }
    int fd = ::open(members.front().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    ::syncfs(fd);
    ::close(fd);
  }
}

}  // namespace taly::platform
