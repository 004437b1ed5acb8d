// FNV-1a over bytes taken as unsigned values.
#include "lists/fingerprint.h"

namespace taly {

std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t state) {
  constexpr std::uint64_t kPrime = 0x100000001b3ull;
  for (char c : bytes) state = (state ^ static_cast<unsigned char>(c)) * kPrime;
  return state;
}

Fingerprint FingerprintOf(std::string_view bytes) { return Fingerprint{true, bytes.size(), Fnv1a64(bytes)}; }

}  // namespace taly
