// DOSCALLS stand-in on the host. An event semaphore is a Unix datagram socket
// bound to a name in Linux's abstract socket namespace: the name exists only
// while a socket holds it, and the kernel frees it when the process ends, so no
// file can be left behind to block a later run. Opening a semaphore connects to
// the name, which succeeds only while some process has it bound.
//
// Priority classes map onto niceness, which the process's later children
// inherit (TALY starts none): idle time 19, regular 0, foreground server -5,
// time-critical -10, in OS/2's own order from lowest to highest. Without the
// right to raise priority (CAP_SYS_NICE) a class above the current niceness
// fails with ERROR_ACCESS_DENIED and the priority stays as it was.
#include "platform/doscalls_os2.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace taly::platform::os2 {
namespace {

// OS/2 semaphore names ignore case; the address starts with a NUL byte, which
// puts it in the abstract namespace.
socklen_t AbstractAddress(const char* name, sockaddr_un& address) {
  std::string text = std::string("taly-os2-sem:") + name;
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::size_t length = std::min(text.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, text.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

int NewSocket() { return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

int NicenessOf(ULONG priorityClass) {
  switch (priorityClass) {
    case PRTYC_IDLETIME:
      return 19;
    case PRTYC_FOREGROUNDSERVER:
      return -5;
    case PRTYC_TIMECRITICAL:
      return -10;
    default:
      return 0;
  }
}

}  // namespace

APIRET DosOpenEventSem(const char* name, HEV* handle) {
  if (name == nullptr || handle == nullptr) return ERROR_INVALID_PARAMETER;
  int fd = NewSocket();
  if (fd < 0) return ERROR_NOT_ENOUGH_MEMORY;
  sockaddr_un address;
  socklen_t length = AbstractAddress(name, address);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    ::close(fd);
    return ERROR_SEM_NOT_FOUND;
  }
  *handle = fd;
  return NO_ERROR;
}

APIRET DosCreateEventSem(const char* name, HEV* handle, ULONG /*flags*/, BOOL32 /*posted*/) {
  if (handle == nullptr) return ERROR_INVALID_PARAMETER;
  int fd = NewSocket();
  if (fd < 0) return ERROR_NOT_ENOUGH_MEMORY;
  if (name != nullptr) {
    sockaddr_un address;
    socklen_t length = AbstractAddress(name, address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
      int error = errno;
      ::close(fd);
      return error == EADDRINUSE ? ERROR_DUPLICATE_NAME : ERROR_ACCESS_DENIED;
    }
  }
  *handle = fd;
  return NO_ERROR;
}

APIRET DosCloseEventSem(HEV handle) {
  if (handle < 0 || ::close(static_cast<int>(handle)) != 0) return ERROR_INVALID_HANDLE;
  return NO_ERROR;
}

APIRET DosSetPriority(ULONG scope, ULONG priorityClass, LONG /*delta*/, PID pid) {
  if ((scope != PRTYS_PROCESS && scope != PRTYS_PROCESSTREE) || pid != 0) return ERROR_INVALID_PARAMETER;
  if (priorityClass > PRTYC_FOREGROUNDSERVER) return ERROR_INVALID_PARAMETER;
  if (priorityClass == PRTYC_NOCHANGE) return NO_ERROR;
  if (::setpriority(PRIO_PROCESS, 0, NicenessOf(priorityClass)) != 0) return ERROR_ACCESS_DENIED;
  return NO_ERROR;
}

}  // namespace taly::platform::os2
