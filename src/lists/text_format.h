// printf-style formatting into a std::string, and the English month names, for
// the program's messages and dates.
#pragma once

#include <string>

namespace taly {

// Formats like snprintf, of any length.
std::string Format(const char* format, ...)
#if defined(__MINGW32__)
    // mingw's plain "printf" checks against msvcrt, but vsnprintf is mingw's C99 one.
    __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The three-letter English name of a month (1 for "Jan" to 12 for "Dec").
const char* MonthAbbreviation(int month);
}  // namespace taly
