// The forms in which control-file values are read: numbers, paths and the white
// space that the C library's number reading and the %NAME% scan both stop at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace taly {

// Whether c is white space as the C library sees it: blank, tab, line feed,
// vertical tab, form feed or carriage return.
bool IsCSpace(char c);

// Reads text as a decimal integer the way atoi does (leading white space, an
// optional sign, digits up to the first other character, 0 without digits) and
// keeps the low 16 bits, so 65537 gives 1.
std::int16_t NumberValue(std::string_view text);

// A path value: the lowered value with its %NAME% references expanded.
std::string PathValue(const std::string& loweredValue);

}  // namespace taly
