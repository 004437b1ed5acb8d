// One flush of a whole file system on POSIX hosts: syncfs where Linux has it,
// with the checks of the kernel and the file system that make it as safe as a
// sync of each file.
#include "platform/file_system_flush_posix.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/errors.h"

#ifdef __linux__
#include <sys/statfs.h>
#include <sys/utsname.h>
#endif

namespace taly::platform {
namespace {

#ifdef __linux__
// The release of the running kernel as major * 1000 + minor; 0 when unknown.
int KernelRelease() {
  struct utsname name;
  if (::uname(&name) != 0) return 0;
  int major = 0;
  int minor = 0;
  if (std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return 0;
  return major * 1000 + minor;
}
#endif

}  // namespace

bool FileSystemFlushReportsWriteErrors() {
#ifdef __linux__
  // Before 5.8 syncfs gave only the file system's own failures, not those of
  // writing the files' data out.
  static const bool reports = KernelRelease() >= 5008;
  return reports;
#else
  return false;
#endif
}

bool FileSystemFlushIsAsDurableAsSync(int fd) {
#ifdef __linux__
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // XFS
    case 0x9123683EUL:  // Btrfs
    case 0x01021994UL:  // tmpfs
      return true;
    default:
      return false;
  }
#else
  (void)fd;
  return false;
#endif
}

int FlushFileSystemOf(int fd) {
#ifdef __linux__
  return ::syncfs(fd) == 0 ? 0 : errno;
#else
  (void)fd;
  return ENOSYS;
#endif
}

}  // namespace taly::platform
