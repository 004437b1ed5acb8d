// The clock: the time now (clock_system.cc in the programs, clock_settable.cc in
// the test builds) and the local calendar of a time stamp (clock_common.cc).
#pragma once

#include <ctime>
#include <functional>

namespace taly::platform {

// Seconds since 1970-01-01 00:00 UTC.
std::time_t Now();

// Replaces the clock; an empty function restores the system clock. Exists in the
// test builds only: the programs always take the system's time.
void SetClockForTesting(std::function<std::time_t()> clock);

// Local date and time of a time stamp.
struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 = Sunday
};

// The local date and time of when.
LocalTime ToLocalTime(std::time_t when);

}  // namespace taly::platform
