// ASCII-only case folding.
#include "lists/text_case.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace taly {

// Changes case byte by byte through the platform's ASCII helpers, in place or on a copy, and
// builds path keys on the lowered copy.
void LowerAsciiInPlace(std::string& text) {
  for (char& c : text) c = static_cast<char>(platform::FoldAscii(c));
}

void UpperAsciiInPlace(std::string& text) {
  for (char& c : text) c = static_cast<char>(platform::RaiseAscii(c));
}

std::string ToLowerAscii(std::string_view text) { return platform::FoldedAscii(text); }

std::string ToUpperAscii(std::string_view text) {
  std::string copy(text);
  UpperAsciiInPlace(copy);
  return copy;
}

std::string PathSpellingKey(std::string_view path) {
  std::string key = ToLowerAscii(path);
  // Together with the lowering, this turns "C:/Max" into "c:\max".
  std::replace(key.begin(), key.end(), '/', '\\');
  return key;
}

}  // namespace taly
