// Formatting of messages of any length.
#include "lists/text_format.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace taly {
namespace {

// Formats in two passes, one to measure and one to write, and looks up month names in this table.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so the writing pass needs its own.
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (needed > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), static_cast<std::size_t>(needed));
  }
  va_end(args);
  return out;
}

// Wraps months outside 1 to 12: 0 gives index 11, "Dec", and 13 gives "Jan".
const char* MonthAbbreviation(int month) { return kMonths[((month - 1) % 12 + 12) % 12]; }

}  // namespace taly
