// The bucket of a text in the two fixed hash tables of 101 buckets (the area
// table and the statistics table).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace taly {

constexpr int kHashBuckets = 101;

// The sum of the text's bytes as unsigned values, kept in 16 bits, modulo 101.
// A sum kept in 16 bits is the whole sum modulo 65536, so the bytes are added
// eight at a time: pairs of bytes into four 16-bit lanes, then the lanes.
inline int NameHash(std::string_view text) {
  constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
  constexpr std::uint64_t kLanes = 0x0001000100010001ull;
  std::uint64_t sum = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    std::uint64_t pairs = (word & kEvenBytes) + ((word >> 8) & kEvenBytes);  // four lanes of at most 510
    sum += (pairs * kLanes) >> 48;                                           // their sum, at most 2,040
  }
  for (; at < text.size(); ++at) sum += static_cast<unsigned char>(text[at]);
  return static_cast<int>(static_cast<std::uint16_t>(sum) % kHashBuckets);
}

}  // namespace taly
