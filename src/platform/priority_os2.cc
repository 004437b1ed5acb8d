// The priority class of the OS/2 build, set for the whole process tree.
#include "platform/doscalls_os2.h"
#include "platform/priority.h"

namespace taly::platform {

bool HasPriorityControl() { return true; }

bool SetProcessPriority(int priorityClass) {
  if (priorityClass < 0) return false;
  return os2::DosSetPriority(os2::PRTYS_PROCESSTREE, static_cast<os2::ULONG>(priorityClass), 0, 0) == os2::NO_ERROR;
}

}  // namespace taly::platform
