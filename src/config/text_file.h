// Reads a small text file the way a text-mode stream of the DOS-family systems
// delivers it: CR LF pairs arrive as one line feed and a byte 0x1A ends the text.
#pragma once

#include <string>

#include "platform/files.h"

namespace taly {

// Reads the whole file at path into text, translated as a text-mode read would be;
// gives the platform's open result (Failed also for a read error part way).
platform::OpenResult ReadTextFile(const std::string& path, platform::Share share, std::string& text);

// Translates raw file bytes into what a text-mode read gives: every CR LF pair
// becomes a line feed, and the first 0x1A and all after it are dropped.
std::string TextModeContent(const std::string& bytes);

}  // namespace taly
