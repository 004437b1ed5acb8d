// Helpers for lines read from any of the program's text files.
#pragma once

#include <string>

namespace taly {

// Removes trailing line feeds, carriage returns, backslashes and blanks (not tabs).
void StripLineEnd(std::string& text);

}  // namespace taly
