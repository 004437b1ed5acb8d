// POSIX removal of the temporary files of killed runs: the target's own
// directory, listed once; each leftover's owner and maker (kill(pid, 0)) checked.
#include "platform/replacement_leftovers.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/errors.h"
#include "platform/host_links_posix.h"
#include "platform/host_paths.h"
#include "platform/directory_index_posix.h"
#include "platform/replacement_names.h"

namespace taly::platform {
namespace {

// Whether the process may still be running: a number that names no process for
// certain (ESRCH) is the only "no"; one that cannot be a process id counts as
// running, so that its file is left alone.
bool MayBeRunning(unsigned long pid) {
  if (pid == 0 || pid > static_cast<unsigned long>(INT_MAX)) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// The owner of the target's own file (not behind a link), whom a replacement
// gives its temporary file before the rename; the running user without one.
uid_t TargetOwner(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_uid : ::geteuid();
}

bool IsLeftover(const std::string& directory, const char* name, const std::string& targetName, uid_t targetOwner) {
  unsigned long pid = 0;
  if (!IsTemporaryNameFor(name, targetName, pid) || MayBeRunning(pid)) return false;
  struct stat st;
  return ::lstat((directory + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         (st.st_uid == ::geteuid() || st.st_uid == targetOwner);
}

}  // namespace

LeftoverCleanup RemoveReplacementLeftovers(const std::string& targetPath, int& removed) {
  std::string host;
  if (!ToHostPath(targetPath, host)) return LeftoverCleanup::DirectoryUnreadable;
  std::string directory = HostDirectoryOf(host);
  std::string targetName = HostNameOf(host);
  uid_t targetOwner = TargetOwner(host);
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return LeftoverCleanup::Done;
    SetLastErrorFromSystem(errno);
    return LeftoverCleanup::DirectoryUnreadable;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (IsLeftover(directory, entry->d_name, targetName, targetOwner) &&
        IndexedUnlink((directory + "/" + entry->d_name).c_str()) == 0)
      ++removed;
  }
  ::closedir(listing);
  return LeftoverCleanup::Done;
}

}  // namespace taly::platform
