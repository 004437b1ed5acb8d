// printf-style formatting into a std::string, for the program's messages.
#pragma once

#include <string>

namespace taly {

// Formats like snprintf, of any length.
std::string Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace taly
