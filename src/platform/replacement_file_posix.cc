// POSIX implementation of the safe file replacement: mkstemp beside the target,
// fsync, the old permission bits, a hard link for the backup, rename, and an fsync
// of the directory.
#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "platform/host_paths.h"
#include "platform/host_paths_index.h"

namespace taly::platform {
namespace {

std::string DirectoryOf(const std::string& hostPath) {
  std::size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string NameOf(const std::string& hostPath) {
  std::size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

bool Fail(int number) {
  SetLastErrorFromSystem(number);
  return false;
}

bool WriteFd(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    if (ShouldFail(FaultPoint::Write)) return Fail(ENOSPC);
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Copies the file at from into a new file at to, through a temporary file of its own.
bool CopyWhole(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(errno);
  std::string temp = to + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int out = IndexedMkstemp(name.data());
  if (out < 0) {
    ::close(in);
    return Fail(errno);
  }
  bool ok = true;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = Fail(errno);
    if (n <= 0) break;
    if (!WriteFd(out, chunk.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  ok = ok && ::fsync(out) == 0;
  ::close(out);
  ::close(in);
  ok = ok && IndexedRename(name.data(), to.c_str()) == 0;
  if (!ok) IndexedUnlink(name.data());
  return ok;
}

// Keeps the current target under the backup name; the target itself stays.
bool MakeBackup(const std::string& targetHost, const std::string& backupHost) {
  IndexedUnlink(backupHost.c_str());
  if (IndexedLink(targetHost.c_str(), backupHost.c_str()) == 0) return true;
  return CopyWhole(targetHost, backupHost);
}

}  // namespace

bool ReplacementFile::Begin(const std::string& target) {
  Abandon();
  failed_ = false;
  pending_.clear();
  if (!ToHostPath(target, targetHost_)) return false;
  if (ShouldFail(FaultPoint::Create)) return Fail(EACCES);
  std::string pattern = DirectoryOf(targetHost_) + "/." + NameOf(targetHost_) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = IndexedMkstemp(name.data());
  if (fd < 0) return Fail(errno);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  handle_ = fd;
  tempHost_ = name.data();
  return true;
}

bool ReplacementFile::WriteToTemp(const char* data, std::size_t size) {
  return WriteFd(static_cast<int>(handle_), data, size);
}

void ReplacementFile::CloseTemp() {
  ::close(static_cast<int>(handle_));
  handle_ = -1;
}

void ReplacementFile::RemoveTemp() {
  IndexedUnlink(tempHost_.c_str());
  tempHost_.clear();
}

bool ReplacementFile::Commit(const std::string& backupPath) {
  if (handle_ < 0) return false;
  int fd = static_cast<int>(handle_);
  bool ok = FlushPending();
  ReplacementStep();
  if (ok && (ShouldFail(FaultPoint::Flush) || ::fsync(fd) != 0)) ok = Fail(errno ? errno : EIO);
  struct stat old;
  bool hadTarget = ::stat(targetHost_.c_str(), &old) == 0;
  if (ok) {
    mode_t mode = hadTarget ? (old.st_mode & 07777) : 0666;
    if (!hadTarget) {
      mode_t mask = ::umask(0);
      ::umask(mask);
      mode &= ~mask;
    }
    ::fchmod(fd, mode);
  }
  CloseTemp();
  ReplacementStep();
  if (ok && hadTarget && !backupPath.empty()) {
    std::string backupHost;
    ok = ToHostPath(backupPath, backupHost) && MakeBackup(targetHost_, backupHost);
    ReplacementStep();
  }
  if (ok && (ShouldFail(FaultPoint::Rename) || IndexedRename(tempHost_.c_str(), targetHost_.c_str()) != 0))
    ok = Fail(errno ? errno : EIO);
  if (!ok) {
    RemoveTemp();
    return false;
  }
  tempHost_.clear();
  ReplacementStep();
  SyncDirectory(DirectoryOf(targetHost_));
  return true;
}

}  // namespace taly::platform
