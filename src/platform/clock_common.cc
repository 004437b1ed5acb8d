// The clock of every platform: the system time unless a test has set its own
// clock, and the local date and time of a time stamp.
#include "platform/local_calendar.h"
#include "platform/process.h"

#include <utility>

namespace taly::platform {
namespace {

std::function<std::time_t()>& TestClock() {
  static std::function<std::time_t()> clock;
  return clock;
}

}  // namespace

std::time_t Now() {
  if (TestClock()) return TestClock()();
  return std::time(nullptr);
}

void SetClockForTesting(std::function<std::time_t()> clock) { TestClock() = std::move(clock); }

LocalTime ToLocalTime(std::time_t when) {
  std::tm tm{};
  BreakDownLocalTime(when, tm);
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

}  // namespace taly::platform
