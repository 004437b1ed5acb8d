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

// What the lookup of a program path learnt of the host path it gave.
struct HostLookup {
  // The last component's spelling was found: the path names an entry, as
  // far as the lookup (with the directory index, what the run has seen and
  // done) knows.
  bool found = false;
  // The lstat of that entry when the lookup probed for it just now.
  FinalLook look;
};

// ToHostPath that also gives what its lookup learnt of the path it gives.
bool ToHostPath(const std::string& programPath, std::string& hostPath, HostLookup& lookup);

// The host directory that a drive letter maps to, or false with the last error set.
bool HostDriveRoot(char letter, std::string& root);

}  // namespace taly::platform
