// Builds without a single-instance marker.
#include "platform/process.h"

namespace taly::platform {

InstanceLockScope InstanceLockKind() { return InstanceLockScope::None; }

InstanceLockResult AcquireInstanceLock(const std::string& /*key*/) { return InstanceLockResult::NotAvailable; }

void ReleaseInstanceLock() {}

}  // namespace taly::platform
