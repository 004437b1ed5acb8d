// The name limits of the DOS build: the 8.3 names of that system (base name 8,
// extension 4 with its dot, directory 129, a probed path 144).
#include "platform/name_limits.h"

namespace taly::platform {

PathLimits NameLimits() { return PathLimits{8, 4, 129, 144}; }

}  // namespace taly::platform
