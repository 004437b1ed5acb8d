// Console messages of the run modes.
#include "driver/run_context.h"

#include "platform/console.h"
#include "platform/errors.h"

namespace taly {

void Print(const std::string& text) { platform::WriteError(text); }

void ErrorReport(const std::string& text) { platform::WriteError(text + ": " + platform::LastErrorText() + "\n"); }

}  // namespace taly
