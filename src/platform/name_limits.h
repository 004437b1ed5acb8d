// The name-part limits of the platform the program is built for
// (name_limits_<platform>.cc).
#pragma once

#include <cstddef>

namespace taly::platform {

// How long each part of a split name may be on this platform.
struct PathLimits {
  std::size_t base;       // base name, without the extension
  std::size_t extension;  // extension, its dot included
  std::size_t directory;  // directory, its trailing separator included
  std::size_t path;       // a whole path that is probed or opened
};

// The limits of the build: 255 for each part on the host, Win32 and OS/2, the 8.3
// limits on DOS.
PathLimits NameLimits();

}  // namespace taly::platform
