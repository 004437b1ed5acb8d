// The local date and time of a time stamp, the same on every platform.
#include "platform/clock.h"
#include "platform/local_calendar.h"

namespace taly::platform {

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
