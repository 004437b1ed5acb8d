// The step point of a file step outside the platform layer: compiled with the
// fault hooks of its build, so only the test builds can end the process here.
#include "platform/step_point.h"

#include "platform/fault_injection.h"

namespace taly::platform {

void FileStepPoint() { ReplacementStep(); }

}  // namespace taly::platform
