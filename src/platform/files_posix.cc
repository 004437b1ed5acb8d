// POSIX implementation of the file services. POSIX has no sharing modes: where a
// caller names one, the host opens the file without any lock and relies on the
// other programs appending or replacing files whole.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "platform/fd_write_posix.h"
#include "platform/file_name_match.h"
#include "platform/host_links_posix.h"
#include "platform/host_paths.h"
#include "platform/directory_index_posix.h"
#include "platform/process.h"

namespace taly::platform {
namespace {

int OpenHost(const std::string& path, int flags, int mode = 0) {
  std::string host;
  if (!ToHostPath(path, host)) return -1;
  int fd = ::open(host.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) SetLastErrorFromSystem(errno);
  return fd;
}

OpenResult ClassifyOpenFailure() {
  int e = LastErrorNumber();
  return (e == ENOENT || e == ENOTDIR) ? OpenResult::Missing : OpenResult::Failed;
}

// Reads the directory for the first ordinary file in name order that matches the
// pattern; false (with the last error set) when the directory cannot be opened.
bool FirstMatchInDirectory(const std::string& hostDir, const std::string& pattern, std::optional<DirEntry>& found) {
  DIR* d = ::opendir(hostDir.c_str());
  if (d == nullptr) {
    SetLastErrorFromSystem(errno);
    return false;
  }
  std::vector<std::string> names;
  while (struct dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;  // hidden on the host, and "." and ".."
    if (FileNameMatches(pattern.c_str(), e->d_name)) names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  std::string base = hostDir.empty() || hostDir.back() == '/' ? hostDir : hostDir + "/";
  for (const std::string& name : names) {
    struct stat st;
    if (::stat((base + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found = DosStamp(st.st_mtime);
    found->name = name;
    return true;
  }
  return true;
}

// Whether a failed open says something of the file itself, which stays so
// until the program changes it: not a passing want of descriptors or memory.
bool AnswersForTheRun(int error) {
  switch (error) {
    case ENOENT: case ENOTDIR: case EACCES: case EPERM: case EROFS: case EISDIR: case ELOOP: case ENAMETOOLONG:
    case ENXIO: case ETXTBSY:
      return true;
    default:
      return false;
  }
}

}  // namespace

OpenResult InputFile::Open(const std::string& path, Share /*share: no locks on POSIX*/) {
  Close();
  int fd = OpenHost(path, O_RDONLY);
  if (fd < 0) return ClassifyOpenFailure();
  struct stat st;
  bool looked = ::fstat(fd, &st) == 0;
  if (looked && S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastErrorFromSystem(EISDIR);
    return OpenResult::Failed;
  }
  handle_ = fd;
  // Nothing has read or moved since this look: the size it saw serves Size().
  if (looked && S_ISREG(st.st_mode)) sizeAtOpen_ = static_cast<std::int64_t>(st.st_size);
  return OpenResult::Ok;
}

long long InputFile::Read(char* buffer, std::size_t size) {
  sizeAtOpen_ = kSizeUnknown;
  if (ShouldFailRead(size)) {
    SetLastErrorFromSystem(EIO);
    return -1;
  }
  for (;;) {
    ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) return n;
    if (errno != EINTR) {
      SetLastErrorFromSystem(errno);
      return -1;
    }
  }
}

bool InputFile::Seek(std::uint64_t offset) {
  sizeAtOpen_ = kSizeUnknown;
  if (::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
    SetLastErrorFromSystem(errno);
    return false;
  }
  return true;
}

bool InputFile::Size(std::uint64_t& size) {
  if (sizeAtOpen_ != kSizeUnknown) {
    size = static_cast<std::uint64_t>(sizeAtOpen_);
    return true;
  }
  struct stat st;
  if (::fstat(static_cast<int>(handle_), &st) != 0) {
    SetLastErrorFromSystem(errno);
    return false;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

void InputFile::Close() {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
  sizeAtOpen_ = kSizeUnknown;
}

bool AppendFile::OpenForAppending(const std::string& path) {
  std::string host;
  if (!ToHostPath(path, host)) return false;
  // A log is appended to behind its links under the rule of the replacements:
  // never through another user's link, never made through a dangling one.
  std::string target = host;
  if (!FollowTrustedSymbolicLinks(target)) return false;
  int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetLastErrorFromSystem(errno);
    return false;
  }
  NoteHostEntryAdded(host);
  handle_ = fd;
  return true;
}

void AppendFile::WriteBuffer() { WriteAllToFd(static_cast<int>(handle_), buffer_.data(), buffer_.size()); }

void AppendFile::CloseHandle() { ::close(static_cast<int>(handle_)); }

// The host's text line end is "\n": nothing to translate.
std::string TextFileBytes(std::string_view text) { return std::string(text); }

OpenResult QueryFile(const std::string& path, FileInfo& info) {
  int fd = OpenHost(path, O_RDONLY);
  if (fd < 0) return ClassifyOpenFailure();
  struct stat st;
  bool known = ::fstat(fd, &st) == 0;
  int error = errno;
  ::close(fd);
  if (!known || S_ISDIR(st.st_mode)) {
    SetLastErrorFromSystem(known ? EISDIR : error);
    return OpenResult::Failed;
  }
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.lastWrite = st.st_mtime;
  info.lastAccess = st.st_atime;
  return OpenResult::Ok;
}

// Asked for the list beside every downloaded file that no area names: within a
// run the answer for a path is kept until the program changes that file.
bool CanOpenReadWrite(const std::string& path) {
  std::string host;
  if (!ToHostPath(path, host)) return false;
  if (const bool* known = KnownReadWrite(host)) return *known;
  int fd = ::open(host.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    SetLastErrorFromSystem(error);
    if (AnswersForTheRun(error)) NoteReadWrite(host, false);
    return false;
  }
  struct stat st;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  NoteReadWrite(host, regular);
  return regular;
}

bool FileExists(const std::string& path) {
  std::string host;
  struct stat st;
  return ToHostPath(path, host) && ::stat(host.c_str(), &st) == 0;
}

// A stat gives the size that an append through any handle has made.
bool FileSizeOf(const std::string& path, std::uint64_t& size) {
  std::string host;
  struct stat st;
  if (!ToHostPath(path, host)) return false;
  if (::stat(host.c_str(), &st) != 0) {
    SetLastErrorFromSystem(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    SetLastErrorFromSystem(EISDIR);
    return false;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

// Clean pages go at once; pages not yet written out are only started on their
// way. Opened without waiting, so that a pipe under that name cannot hold the run.
void LetCachedPagesGo(const std::string& path) {
  int saved = errno;
  std::string host;
  int fd = ToHostPath(path, host) ? ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (fd >= 0) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
  errno = saved;
}

// The whole pages inside the buffer are made present, writable, in one call
// where the system has it.
void ReadyFreshMemory(char* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return;
  auto mask = static_cast<std::uintptr_t>(page) - 1;
  std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(data) + mask) & ~mask;
  std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~mask;
  if (end <= start) return;
  int saved = errno;
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
  errno = saved;
#else
  (void)data;
  (void)size;
#endif
}

bool RemoveFile(const std::string& path) {
  std::string host;
  if (!ToHostPath(path, host)) return false;
  if (ShouldFail(FaultPoint::Remove) || IndexedUnlink(host.c_str()) != 0) {
    SetLastErrorFromSystem(errno ? errno : EACCES);
    return false;
  }
  return true;
}

std::optional<DirEntry> FindFirstMatch(const std::string& pathPattern) {
  std::size_t sep = pathPattern.find_last_of("\\/");
  std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
  if (sep == std::string::npos && pathPattern.size() >= 2 && pathPattern[1] == ':') nameStart = 2;
  std::string dirPart = pathPattern.substr(0, nameStart);
  std::string pattern = pathPattern.substr(nameStart);
  std::string hostDir;
  if (!ToHostPath(dirPart.empty() ? std::string(".") : dirPart, hostDir)) return std::nullopt;
  std::optional<DirEntry> found;
  if (DirectoryListing* listing = IndexedListing(hostDir)) {
    found = listing->FirstMatch(pattern);
  } else if (!FirstMatchInDirectory(hostDir, pattern, found)) {
    return std::nullopt;
  }
  if (!found) SetLastErrorFromSystem(ENOENT);
  return found;
}

// A name whose spelling the lookup found is there as far as the run knows:
// found by a look just now, or earlier in the run, kept by the directory
// index, which forgets it whenever the program makes, renames or removes a
// case variant of the name (what other programs change meanwhile may go
// unseen there, as it may in every answer of the index). Only a name the
// lookup did not find is looked at.
std::optional<std::string> SpelledName(const std::string& path) {
  std::string host;
  HostLookup lookup;
  if (!ToHostPath(path, host, lookup)) return std::nullopt;
  struct stat st;
  if (!lookup.found && ::lstat(host.c_str(), &st) != 0) return std::nullopt;
  return host.substr(host.find_last_of('/') + 1);
}

std::string HostPathOf(const std::string& path) {
  if (path.empty()) return path;
  int number = LastErrorNumber();
  std::string text = LastErrorText();
  std::string host;
  if (!ToHostPath(path, host)) host = path;
  SetLastError(number, std::move(text));
  return host;
}

}  // namespace taly::platform
