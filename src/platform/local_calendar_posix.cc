// The local calendar of the POSIX builds: localtime_r.
#include "platform/local_calendar.h"

#include <time.h>

namespace taly::platform {

void BreakDownLocalTime(std::time_t when, std::tm& tm) { ::localtime_r(&when, &tm); }

}  // namespace taly::platform
