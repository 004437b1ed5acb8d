// FNV-1a over bytes taken as unsigned values, and a word-wise hash for whole
// files.
#include "lists/fingerprint.h"

#include "lists/word_chain.h"

namespace taly {

std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t state) {
  constexpr std::uint64_t kPrime = 0x100000001b3ull;
  for (char c : bytes) state = (state ^ static_cast<unsigned char>(c)) * kPrime;
  return state;
}

namespace {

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

void FingerprintsOf(std::string_view whole, const std::vector<std::string_view>& pieces, Fingerprint& ofWhole,
                    Fingerprint& ofPieces) {
  WordChain a, b;
  std::string_view rest = whole;
  auto noLook = [](const char*, std::uint64_t) {};
  for (std::string_view piece : pieces) b.AddBesideWhole(piece, a, rest, noLook);
  a.Add(rest, noLook);
  ofWhole = Fingerprint{true, a.Size(), a.Finish()};
  ofPieces = Fingerprint{true, b.Size(), b.Finish()};
}

}  // namespace taly
