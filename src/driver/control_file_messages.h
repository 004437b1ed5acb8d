// The console messages for the results of reading the control file.
#pragma once

#include <string>

#include "config/control_file.h"

namespace taly {

// The message for a control file result (empty for 0); the messages name taly.ctl
// whatever file was read, except the one for a file that cannot be opened.
std::string ControlFileMessage(int result, const std::string& path, const ControlFileDiagnostics& diagnostics);

// Whether the run goes on after this result (0 and the warning 7).
inline bool ControlFileAllowsRun(int result) { return result == kControlOk || result == kControlNoAreaConfig; }

}  // namespace taly
