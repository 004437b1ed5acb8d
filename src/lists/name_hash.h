// The bucket of a text in the two fixed hash tables of 101 buckets (the area
// table and the statistics table).
#pragma once

#include <string_view>

namespace taly {

constexpr int kHashBuckets = 101;

// The sum of the text's bytes as unsigned values, kept in 16 bits, modulo 101.
inline int NameHash(std::string_view text) {
  unsigned short sum = 0;
  for (char c : text) sum = static_cast<unsigned short>(sum + static_cast<unsigned char>(c));
  return sum % kHashBuckets;
}

}  // namespace taly
