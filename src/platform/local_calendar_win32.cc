// The local calendar of the Win32 build: localtime_s.
#include "platform/local_calendar.h"

#include <time.h>

namespace taly::platform {

void BreakDownLocalTime(std::time_t when, std::tm& tm) { ::localtime_s(&tm, &when); }

}  // namespace taly::platform
