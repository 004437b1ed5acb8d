// Environment, program path, clock and pause of the Win32 build.
#include <windows.h>

#include <time.h>

#include <vector>

#include "platform/process.h"

namespace taly::platform {
namespace {

std::function<std::time_t()>& TestClock() {
  static std::function<std::time_t()> clock;
  return clock;
}

}  // namespace

std::optional<std::string> GetEnvironment(const std::string& name) {
  std::vector<char> buffer(256);
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    DWORD n = ::GetEnvironmentVariableA(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(n + 1);
  }
}

std::string ProgramPath(const char* argv0) {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) break;
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
  return argv0 != nullptr ? std::string(argv0) : std::string();
}

std::time_t Now() {
  if (TestClock()) return TestClock()();
  return std::time(nullptr);
}

void SetClockForTesting(std::function<std::time_t()> clock) { TestClock() = std::move(clock); }

LocalTime ToLocalTime(std::time_t when) {
  struct tm tm {};
  ::localtime_s(&tm, &when);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.weekday = tm.tm_wday;
  return t;
}

void SleepOneSecond() { ::Sleep(1000); }

}  // namespace taly::platform
