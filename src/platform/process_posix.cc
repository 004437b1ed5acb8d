// Environment, program path and pause of the POSIX builds.
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdlib>
#include <vector>

#include "platform/process.h"

namespace taly::platform {

std::optional<std::string> GetEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string ProgramPath(const char* argv0) {
  std::vector<char> buffer(4096);
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n > 0) return std::string(buffer.data(), static_cast<std::size_t>(n));
  return argv0 != nullptr ? std::string(argv0) : std::string();
}

void SleepOneSecond() { ::sleep(1); }

// glibc raises its mapping threshold to the size of each large block freed (up
// to 32 MiB), and later blocks below it come from the heap, whose freed parts
// stay with the process: a run of a million names ended 15% above what it held.
void KeepPeakMemoryLow() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace taly::platform
