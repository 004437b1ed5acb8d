// ASCII-only case folding.
#include "lists/text_case.h"

#include <algorithm>

namespace taly {

void LowerAsciiInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
}

void UpperAsciiInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
}

std::string ToLowerAscii(std::string_view text) {
  std::string copy(text);
  LowerAsciiInPlace(copy);
  return copy;
}

std::string ToUpperAscii(std::string_view text) {
  std::string copy(text);
  UpperAsciiInPlace(copy);
  return copy;
}

std::string PathSpellingKey(std::string_view path) {
  std::string key = ToLowerAscii(path);
  std::replace(key.begin(), key.end(), '/', '\\');
  return key;
}

}  // namespace taly
