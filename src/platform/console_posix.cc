// Console output of the POSIX builds: unbuffered writes to file descriptors 1 and 2.
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>

namespace taly::platform {
namespace {
void WriteAllTo(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}
}  // namespace

void WriteConsole(std::string_view bytes) { WriteAllTo(1, bytes); }

void WriteError(std::string_view bytes) { WriteAllTo(2, bytes); }

}  // namespace taly::platform
