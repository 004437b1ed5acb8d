// Code page 437, the character set of the BBS and of its DOS screens, in Unicode:
// the console of a UTF-8 terminal and the HTML report show the BBS's bytes with it.
#pragma once

#include <string>
#include <string_view>

namespace taly::platform {

// The Unicode code point that a byte of code page 437 stands for; bytes below 0x80
// are ASCII and stand for themselves, control characters included.
char32_t Cp437CodePoint(unsigned char byte);

// Appends the UTF-8 form of a code point (at most U+10FFFF) to out.
void AppendUtf8(std::string& out, char32_t codePoint);

// The bytes with every byte of 0x80 and above written as its character in UTF-8;
// ASCII bytes are copied as they are.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace taly::platform
