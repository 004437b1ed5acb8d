// printf-style formatting into a std::string, for the program's messages.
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

}  // namespace taly
