// The one ASCII case rule of the program: only the letters A to Z and a to z
// change case; every other byte (code page 437 letters too) stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace taly::platform {

// The byte with A to Z lowered to a to z, as unsigned so that folded bytes order
// as the bytes of a name do.
constexpr unsigned char FoldAscii(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Eight bytes at once, each as FoldAscii has it. In fromA a byte's high bit
// says that its low seven bits are 'A' or above, in pastZ that they are above
// 'Z'; no sum carries from one byte into the next, so the order of the bytes
// in the word does not matter.
constexpr std::uint64_t FoldAsciiWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::uint64_t low = word & ~kHigh;
  std::uint64_t fromA = low + (0x80 - 'A') * kOnes;
  std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
  std::uint64_t capitals = fromA & ~pastZ & ~word & kHigh;
  return word | (capitals >> 2);  // 0x80 >> 2 is the bit of the small letters
}

// Writes the size bytes at from with A to Z lowered at to, eight at a time (to
// may be from itself).
inline void FoldAsciiInto(char* to, const char* from, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, from + i, sizeof word);
    word = FoldAsciiWord(word);
    std::memcpy(to + i, &word, sizeof word);
  }
  for (; i < size; ++i) to[i] = static_cast<char>(FoldAscii(from[i]));
}

// The byte with a to z raised to A to Z.
constexpr unsigned char RaiseAscii(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

// The text with A to Z lowered to a to z: what all its case variants share.
inline std::string FoldedAscii(std::string_view text) {
  std::string folded(text);
  FoldAsciiInto(folded.data(), folded.data(), folded.size());
  return folded;
}

}  // namespace taly::platform
