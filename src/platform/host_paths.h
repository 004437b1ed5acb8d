// How the host build finds a program path on a POSIX file system: drive letters
// through TALY_DRIVE_<LETTER> or a Wine prefix, backslashes as separators, and
// names matched without regard to case.
#pragma once

#include <string>

#include "platform/host_links_posix.h"

namespace taly::platform {

// Turns a program path into a host path. A component that does not exist with the
// exact spelling is matched against its directory's entries ignoring ASCII case:
// the exact spelling first, else the case variant that sorts first in byte order.
// Components that exist in no spelling keep the spelling given. Gives false (with
// the last error set) when the path names a drive that is not mapped.
bool ToHostPath(const std::string& programPath, std::string& hostPath);

// ToHostPath that also gives what its lookup saw of the path it gives: the
// lstat of the last component's spelling when the lookup probed for it and
// found it there, else nothing (look.seen false).
bool ToHostPath(const std::string& programPath, std::string& hostPath, FinalLook& look);

// The host directory that a drive letter maps to, or false with the last error set.
bool HostDriveRoot(char letter, std::string& root);

}  // namespace taly::platform
