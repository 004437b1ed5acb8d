// The fixed texts of the console: the banner, the help text and the messages that
// several run modes share.
#pragma once

#include <string>

namespace taly {

extern const char kBanner[];
extern const char kBeginMessage[];
extern const char kAnotherInstance[];
extern const char kVersionLine[];   // --version: the name and the version, alone
extern const char kSwitchesHint[];  // after an illegal switch: where the switches are told

// The help text, beginning with the line that names when the program was built.
std::string HelpText();

}  // namespace taly
