// The clock of the programs: the system time, which nothing can replace.
#include "platform/clock.h"

namespace taly::platform {

std::time_t Now() { return std::time(nullptr); }

}  // namespace taly::platform
