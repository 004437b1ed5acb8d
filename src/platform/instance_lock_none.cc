// Builds without a single-instance marker.
#include "platform/process.h"

namespace taly::platform {

InstanceLockResult AcquireInstanceLock(const std::string& /*key*/) { return InstanceLockResult::NotAvailable; }

void ReleaseInstanceLock() {}

bool HasInstanceLock() { return false; }

}  // namespace taly::platform
