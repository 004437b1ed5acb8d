// POSIX builds only: write(2) in a loop until every byte is written.
#include "platform/fd_write_posix.h"

#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

namespace taly::platform {

bool WriteAllToFd(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastErrorFromSystem(errno);
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace taly::platform
