// Case folding of the BBS's 8-bit texts: only the ASCII letters change.
#pragma once

#include <string>
#include <string_view>

namespace taly {

// Turns the letters A to Z of the text into a to z; every other byte stays.
void LowerAsciiInPlace(std::string& text);
// Turns the letters a to z of the text into A to Z; every other byte stays.
void UpperAsciiInPlace(std::string& text);
// A copy of the text with A to Z lowered.
std::string ToLowerAscii(std::string_view text);

// The same text for every spelling of one path that differs only in the case of
// ASCII letters and in the kind of slash ("C:/Max/Max.Log" and "c:\\max\\max.log").
std::string PathSpellingKey(std::string_view path);
// A copy of the text with a to z raised.
std::string ToUpperAscii(std::string_view text);

}  // namespace taly
