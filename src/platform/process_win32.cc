// Environment, program path and pause of the Win32 build.
#include <windows.h>

#include <vector>

#include "platform/process.h"

namespace taly::platform {

std::optional<std::string> GetEnvironment(const std::string& name) {
  std::vector<char> buffer(256);
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    DWORD n = ::GetEnvironmentVariableA(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    // An empty value also gives 0, so only the error code, cleared before the call, tells it from
    // an unset variable.
    if (n == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (n < buffer.size()) return std::string(buffer.data(), n);
    // When the buffer is too small, n is the size needed with the terminator: a value of 300
    // characters gives 301, and the next pass returns 300.
    buffer.resize(n + 1);
  }
}

std::string ProgramPath(const char* argv0) {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) break;
    if (n < buffer.size()) return std::string(buffer.data(), n);
    // A cut path gives only the buffer size, not the length needed, hence the doubling.
    buffer.resize(buffer.size() * 2);
  }
  return argv0 != nullptr ? std::string(argv0) : std::string();
}

void SleepOneSecond() { ::Sleep(1000); }

// The Windows heap gives large blocks back by itself.
void KeepPeakMemoryLow() {}

}  // namespace taly::platform
