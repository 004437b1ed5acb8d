// The single-instance marker of the OS/2 build: one for the whole system, the
// named event semaphore "\SEM32\TALY".
#include "platform/doscalls_os2.h"
#include "platform/instance_lock.h"

namespace taly::platform {
namespace {

constexpr const char* kSemaphoreName = "\\SEM32\\TALY";

os2::HEV g_semaphore = -1;

}  // namespace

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
