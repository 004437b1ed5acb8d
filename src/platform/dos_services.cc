// Start-up services of the DOS build: the 8.3 name limits of that system (base
// name 8, extension 4 with its dot, directory 129, a probed path 144) and no
// priority classes. DOS runs one program at a time, so it takes no
// single-instance marker either (instance_lock_none.cc).
#include "platform/path_parts.h"
#include "platform/process.h"

namespace taly::platform {

PathLimits NameLimits() { return PathLimits{8, 4, 129, 144}; }

bool HasPriorityControl() { return false; }

bool SetProcessPriority(int /*priorityClass*/) { return false; }

}  // namespace taly::platform
