// The name limits of the OS/2 build: HPFS's 255 characters a part, and a probed
// path of 260.
#include "platform/name_limits.h"

namespace taly::platform {

PathLimits NameLimits() { return PathLimits{255, 255, 255, 260}; }

}  // namespace taly::platform
