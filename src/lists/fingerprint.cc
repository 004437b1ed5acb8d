// FNV-1a over bytes taken as unsigned values, and a word-wise hash for whole
// files.
#include "lists/fingerprint.h"

#include <algorithm>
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

// WordHash64 of bytes that come in pieces: a word may begin in one piece and
// end in a later one.
class WordChain {
 public:
  // Mixes in the words that piece completes and holds, while both this chain
  // and other (over a text given whole) have a whole word left, one word of
  // each at a time; what is left of other's text stays in other.
  void AddBesideWhole(std::string_view piece, WordChain& other, std::string_view& otherText) {
    size_ += piece.size();
    TopUp(piece);
    if (held_ == 0) {
      std::size_t both = std::min(piece.size(), otherText.size()) / 8 * 8;
      for (std::size_t i = 0; i < both; i += 8) {
        state_ = MixWord(state_, WholeLittleEndianWord(piece.data() + i));
        other.state_ = MixWord(other.state_, WholeLittleEndianWord(otherText.data() + i));
      }
      piece.remove_prefix(both);
      otherText.remove_prefix(both);
      other.size_ += both;
    }
    TakeRest(piece);
  }
  // Mixes in the words of bytes and holds the few bytes behind the last one.
  void Add(std::string_view bytes) {
    size_ += bytes.size();
    TopUp(bytes);
    TakeRest(bytes);
  }
  std::uint64_t Finish() const { return MixWord(MixWord(state_, LittleEndianWord(word_, held_)), size_); }
  std::uint64_t Size() const { return size_; }

 private:
  // Completes the word held from earlier pieces with the first bytes of rest.
  void TopUp(std::string_view& rest) {
    if (held_ == 0) return;
    std::size_t n = std::min(sizeof word_ - held_, rest.size());
    std::memcpy(word_ + held_, rest.data(), n);
    held_ += n;
    rest.remove_prefix(n);
    if (held_ < sizeof word_) return;
    state_ = MixWord(state_, WholeLittleEndianWord(word_));
    held_ = 0;
  }
  // The whole words of rest (no word held), then its last few bytes held.
  void TakeRest(std::string_view rest) {
    if (rest.empty()) return;
    std::size_t i = 0;
    for (; i + 8 <= rest.size(); i += 8) state_ = MixWord(state_, WholeLittleEndianWord(rest.data() + i));
    std::memcpy(word_, rest.data() + i, rest.size() - i);
    held_ = rest.size() - i;
  }

  std::uint64_t state_ = kFnvOffsetBasis;
  std::uint64_t size_ = 0;
  char word_[8] = {};
  std::size_t held_ = 0;
};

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
  for (std::string_view piece : pieces) b.AddBesideWhole(piece, a, rest);
  a.Add(rest);
  ofWhole = Fingerprint{true, a.Size(), a.Finish()};
  ofPieces = Fingerprint{true, b.Size(), b.Finish()};
}

}  // namespace taly
