// Start-up services of the OS/2 build: 255-character name parts, the priority
// class from the Priority setting, and the system-wide single-instance marker,
// the named event semaphore "\SEM32\TALY".
#include "platform/os2_doscalls.h"
#include "platform/path_parts.h"
#include "platform/process.h"

namespace taly::platform {
namespace {

constexpr const char* kSemaphoreName = "\\SEM32\\TALY";

os2::HEV g_semaphore = -1;

}  // namespace

PathLimits NameLimits() { return PathLimits{255, 255, 255, 260}; }

bool HasPriorityControl() { return true; }

bool SetProcessPriority(int priorityClass) {
  if (priorityClass < 0) return false;
  return os2::DosSetPriority(os2::PRTYS_PROCESSTREE, static_cast<os2::ULONG>(priorityClass), 0, 0) == os2::NO_ERROR;
}

InstanceLockScope InstanceLockKind() { return InstanceLockScope::Global; }

// Another instance holds the semaphore when it can be opened. Two instances that
// start at the same moment may both fail to open it; the one whose creation then
// finds the name taken is the second one and is refused as well.
InstanceLockResult AcquireInstanceLock(const std::string& /*key*/) {
  ReleaseInstanceLock();
  os2::HEV other = -1;
  if (os2::DosOpenEventSem(kSemaphoreName, &other) == os2::NO_ERROR) {
    os2::DosCloseEventSem(other);
    return InstanceLockResult::HeldElsewhere;
  }
  os2::APIRET created = os2::DosCreateEventSem(kSemaphoreName, &g_semaphore, 0, 0);
  if (created == os2::NO_ERROR) return InstanceLockResult::Acquired;
  g_semaphore = -1;
  return created == os2::ERROR_DUPLICATE_NAME ? InstanceLockResult::HeldElsewhere : InstanceLockResult::NotAvailable;
}

void ReleaseInstanceLock() {
  if (g_semaphore >= 0) os2::DosCloseEventSem(g_semaphore);
  g_semaphore = -1;
}

}  // namespace taly::platform
