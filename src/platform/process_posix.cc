// Environment, program path, clock and pause of the POSIX builds.
#include <time.h>
#include <unistd.h>

#include <cstdlib>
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

std::time_t Now() {
  if (TestClock()) return TestClock()();
  return std::time(nullptr);
}

void SetClockForTesting(std::function<std::time_t()> clock) { TestClock() = std::move(clock); }

LocalTime ToLocalTime(std::time_t when) {
  struct tm tm {};
  ::localtime_r(&when, &tm);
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

void SleepOneSecond() { ::sleep(1); }

}  // namespace taly::platform
