// The one clock step that differs between platforms: breaking a time stamp into
// the local calendar fields of std::tm with the system's thread-safe call.
#pragma once

#include <ctime>

namespace taly::platform {

// Fills tm with the local date and time of when (localtime_r in
// local_calendar_posix.cc, localtime_s in local_calendar_win32.cc).
void BreakDownLocalTime(std::time_t when, std::tm& tm);

}  // namespace taly::platform
