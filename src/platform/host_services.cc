// Start-up services of the host build: name limits of 255 characters a part, and
// no priority classes.
#include "platform/path_parts.h"
#include "platform/process.h"

namespace taly::platform {

PathLimits NameLimits() { return PathLimits{255, 255, 255, 260}; }

bool HasPriorityControl() { return false; }

bool SetProcessPriority(int /*priorityClass*/) { return false; }

}  // namespace taly::platform
