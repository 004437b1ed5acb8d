// The fixed texts of the console: the banner, the help text and the messages that
// several run modes share.
#pragma once

#include <string>

namespace taly {

extern const char kBanner[];
extern const char kBeginMessage[];
extern const char kAnotherInstance[];

// The help text, beginning with the line that names when the program was built.
std::string HelpText();

}  // namespace taly
