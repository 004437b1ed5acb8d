// The process priority class that the Priority setting asks for, on the
// platforms that have one (priority_<platform>.cc).
#pragma once

namespace taly::platform {

// Whether this platform sets a process priority class from the Priority setting.
bool HasPriorityControl();

// Sets the priority class of the process and its descendants (0 leaves it).
bool SetProcessPriority(int priorityClass);

}  // namespace taly::platform
