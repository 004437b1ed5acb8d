// The one ASCII case rule of the program: only the letters A to Z and a to z
// change case; every other byte (code page 437 letters too) stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace taly::platform {

// The byte with A to Z lowered to a to z, as unsigned so that folded bytes order
// as the bytes of a name do.
constexpr unsigned char FoldAscii(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// The byte with a to z raised to A to Z.
constexpr unsigned char RaiseAscii(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

// The text with A to Z lowered to a to z: what all its case variants share.
inline std::string FoldedAscii(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(FoldAscii(c));
  return folded;
}

}  // namespace taly::platform
