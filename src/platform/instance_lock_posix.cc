// The single-instance marker of the host build: an exclusive, non-blocking flock
// on the control file itself. The lock belongs to the open file, so the kernel
// drops it when the process ends, however it ends, and no lock file is ever left
// behind. Locking the file rather than its name also catches the same control
// file reached through another spelling, a symbolic link or another drive map.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/errors.h"
#include "platform/host_paths.h"
#include "platform/instance_lock.h"

namespace taly::platform {
namespace {

// The descriptor that holds the lock, or -1 while none is held.
int& HeldDescriptor() {
  static int descriptor = -1;
  return descriptor;
}

// Opens the host file read-only without creating it; O_NONBLOCK keeps a FIFO in
// the control file's place from stalling the run. Gives -1 with errno set.
int OpenWithoutCreating(const std::string& hostPath) {
  int descriptor;
  do {
    descriptor = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Takes the exclusive lock on an open descriptor without waiting for it.
InstanceLockResult LockExclusively(int descriptor) {
  int rc;
  do {
    rc = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return InstanceLockResult::Acquired;
  int error = errno;
  SetLastErrorFromSystem(error);
  return error == EWOULDBLOCK ? InstanceLockResult::HeldElsewhere : InstanceLockResult::NotAvailable;
}

}  // namespace

InstanceLockScope InstanceLockKind() { return InstanceLockScope::PerControlFile; }

InstanceLockResult AcquireInstanceLock(const std::string& key) {
  ReleaseInstanceLock();
  std::string hostPath;
  if (!ToHostPath(key, hostPath)) return InstanceLockResult::NotAvailable;
  int descriptor = OpenWithoutCreating(hostPath);
  if (descriptor < 0) {
    SetLastErrorFromSystem(errno);
    return InstanceLockResult::NotAvailable;
  }
  InstanceLockResult result = LockExclusively(descriptor);
  if (result == InstanceLockResult::Acquired) {
    HeldDescriptor() = descriptor;
  } else {
    ::close(descriptor);
  }
  return result;
}

void ReleaseInstanceLock() {
  if (HeldDescriptor() < 0) return;
  ::close(HeldDescriptor());
  HeldDescriptor() = -1;
}

}  // namespace taly::platform
