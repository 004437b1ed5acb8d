// Directory entry name matching without recursion: a mismatch goes back to the
// last "*" seen, which then takes one more character of the name.
#include "platform/file_name_match.h"

namespace taly::platform {
namespace {

unsigned char FoldCase(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

bool Takes(char patternChar, char nameChar) {
  return patternChar != '\0' && (patternChar == '?' || FoldCase(patternChar) == FoldCase(nameChar));
}

}  // namespace

bool FileNameMatches(const char* pattern, const char* name) {
  const char* afterStar = nullptr;  // the pattern behind the last "*" seen
  const char* starTakesUpTo = name;  // where that star's take of the name ends
  while (*name != '\0') {
    if (*pattern == '*') {
      afterStar = ++pattern;
      starTakesUpTo = name;
    } else if (Takes(*pattern, *name)) {
      ++pattern;
      ++name;
    } else if (afterStar == nullptr) {
      return false;
    } else {
      pattern = afterStar;
      name = ++starTakesUpTo;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

}  // namespace taly::platform
