// Builds without priority classes: the host's, Win32's and DOS's.
#include "platform/priority.h"

namespace taly::platform {

bool HasPriorityControl() { return false; }

bool SetProcessPriority(int /*priorityClass*/) { return false; }

}  // namespace taly::platform
