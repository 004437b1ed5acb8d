// Win32 builds only: how a program path becomes a path for the Windows API. Paths
// are used as they stand (the system ignores case and takes both separators),
// except that a drive X: whose variable TALY_DRIVE_X is set stands for that
// directory, as SUBST would make it.
#pragma once

#include <string>

namespace taly::platform {

// The Windows path of a program path.
std::string ToNativePath(const std::string& programPath);

}  // namespace taly::platform
