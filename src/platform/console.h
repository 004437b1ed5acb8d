// The two console channels: the banner and the help go straight to the console
// (standard output on the host), every other message to standard error. Bytes are
// written as given, without line-end translation; only a POSIX terminal whose
// locale is UTF-8 is given the Unicode characters of the code page 437 bytes.
#pragma once

#include <string_view>

namespace taly::platform {

// Writes bytes to the console channel (the banner and the help).
void WriteConsole(std::string_view bytes);
// Writes bytes to the error channel (every other message).
void WriteError(std::string_view bytes);

}  // namespace taly::platform
