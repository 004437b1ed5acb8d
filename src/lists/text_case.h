// Case folding of the BBS's 8-bit texts: only the ASCII letters change.
#pragma once

#include <string>
#include <string_view>

namespace taly {

void LowerAsciiInPlace(std::string& text);
void UpperAsciiInPlace(std::string& text);
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);

}  // namespace taly
