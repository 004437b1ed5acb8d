// The console messages for the results of reading the control file.
#pragma once

#include <string>

#include "config/control_file.h"

namespace taly {

// The message for a control file result (empty for kControlOk); the messages name
// taly.ctl whatever file was read, except the one for a file that cannot be opened.
std::string ControlFileMessage(ControlFileResult result, const std::string& path,
                               const ControlFileDiagnostics& diagnostics);

// Whether the run goes on after this result (kControlOk and the warning
// kControlNoAreaConfig).
inline bool ControlFileAllowsRun(ControlFileResult result) {
  return result == kControlOk || result == kControlNoAreaConfig;
}

}  // namespace taly
