// The two console channels: the banner and the help go straight to the console
// (standard output on the host), every other message to standard error. Bytes are
// written as given, without line-end translation; only a POSIX terminal whose
// locale is UTF-8 is given the Unicode characters of the code page 437 bytes.
#pragma once

#include <string_view>

namespace taly::platform {

void WriteConsole(std::string_view bytes);
void WriteError(std::string_view bytes);

}  // namespace taly::platform
