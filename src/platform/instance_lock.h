// The single-instance marker of one run (instance_lock_<platform>.cc); the system
// releases it when the process ends, however it ends.
#pragma once

#include <string>

namespace taly::platform {

// How taking the marker ended.
enum class InstanceLockResult { Acquired, HeldElsewhere, NotAvailable };

// Which marker a build takes: none (DOS), one for the whole system taken before the
// switches are read (OS/2), or one per control file taken before it is read.
enum class InstanceLockScope { None, Global, PerControlFile };

// The marker this build takes.
InstanceLockScope InstanceLockKind();

// Takes the marker; key is the control file path for PerControlFile, else empty.
// NotAvailable means the marker could not be made; the run goes on without it.
InstanceLockResult AcquireInstanceLock(const std::string& key);

// Releases the marker before the process ends.
void ReleaseInstanceLock();

}  // namespace taly::platform
