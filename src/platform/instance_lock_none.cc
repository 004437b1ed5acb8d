// Builds without a single-instance marker: DOS runs one program at a time.
#include "platform/instance_lock.h"

namespace taly::platform {

InstanceLockScope InstanceLockKind() { return InstanceLockScope::None; }

InstanceLockResult AcquireInstanceLock(const std::string& /*key*/) { return InstanceLockResult::NotAvailable; }

void ReleaseInstanceLock() {}

}  // namespace taly::platform
