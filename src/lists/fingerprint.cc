// FNV-1a over bytes taken as unsigned values, and a word-wise hash for whole
// files.
#include "lists/fingerprint.h"

#include <bit>
#include <cstring>

namespace taly {

std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t state) {
  constexpr std::uint64_t kPrime = 0x100000001b3ull;
  for (char c : bytes) state = (state ^ static_cast<unsigned char>(c)) * kPrime;
  return state;
}

namespace {

constexpr std::uint64_t kWordMultiplier = 0x9e3779b97f4a7c15ull;

// The bytes from p on (at most eight) as one little-endian number.
std::uint64_t LittleEndianWord(const char* p, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = count; i > 0; --i) word = (word << 8) | static_cast<unsigned char>(p[i - 1]);
  return word;
}

// Eight bytes from p on as one little-endian number, in one load where the
// machine is little-endian.
std::uint64_t WholeLittleEndianWord(const char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  } else {
    return LittleEndianWord(p, 8);
  }
}

std::uint64_t MixWord(std::uint64_t state, std::uint64_t word) {
  state = (state ^ word) * kWordMultiplier;
  return state ^ (state >> 29);
}

// WordHash64 of bytes whose words before offset i are already mixed into state.
std::uint64_t FinishWordHash(std::string_view bytes, std::size_t i, std::uint64_t state) {
  for (; i + 8 <= bytes.size(); i += 8) state = MixWord(state, WholeLittleEndianWord(bytes.data() + i));
  state = MixWord(state, LittleEndianWord(bytes.data() + i, bytes.size() - i));
  return MixWord(state, bytes.size());
}

}  // namespace

std::uint64_t WordHash64(std::string_view bytes) { return FinishWordHash(bytes, 0, kFnvOffsetBasis); }

Fingerprint FingerprintOf(std::string_view bytes) { return Fingerprint{true, bytes.size(), WordHash64(bytes)}; }

// Each hash is a chain of dependent multiplications: two chains in one loop
// keep the processor busy where one leaves it waiting.
void FingerprintsOf(std::string_view first, std::string_view second, Fingerprint& ofFirst, Fingerprint& ofSecond) {
  std::uint64_t a = kFnvOffsetBasis, b = kFnvOffsetBasis;
  std::size_t i = 0;
  for (; i + 8 <= first.size() && i + 8 <= second.size(); i += 8) {
    a = MixWord(a, WholeLittleEndianWord(first.data() + i));
    b = MixWord(b, WholeLittleEndianWord(second.data() + i));
  }
  ofFirst = Fingerprint{true, first.size(), FinishWordHash(first, i, a)};
  ofSecond = Fingerprint{true, second.size(), FinishWordHash(second, i, b)};
}

std::optional<std::size_t> LengthAsRead(const Fingerprint& asRead, bool appendsKept, bool exists,
                                        std::string_view bytes) {
  if (!exists || !asRead.exists) {
    if (exists != asRead.exists) return std::nullopt;
    return std::size_t{0};
  }
  if (bytes.size() < asRead.size || (!appendsKept && bytes.size() != asRead.size)) return std::nullopt;
  std::size_t length = static_cast<std::size_t>(asRead.size);
  if (FingerprintOf(bytes.substr(0, length)) != asRead) return std::nullopt;
  return length;
}

}  // namespace taly
