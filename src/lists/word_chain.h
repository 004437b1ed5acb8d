// The word-wise hash of fingerprints (WordHash64) as a chain that takes its
// bytes in pieces, so that the walks over a list's bytes can hash them on the way.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lists/fingerprint.h"

namespace taly {

inline constexpr std::uint64_t kWordMultiplier = 0x9e3779b97f4a7c15ull;

// The bytes from p on (at most eight) as one little-endian number.
inline std::uint64_t LittleEndianWord(const char* p, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = count; i > 0; --i) word = (word << 8) | static_cast<unsigned char>(p[i - 1]);
  return word;
}

// Eight bytes from p on as one little-endian number, in one load where the
// machine is little-endian.
inline std::uint64_t WholeLittleEndianWord(const char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  } else {
    return LittleEndianWord(p, 8);
  }
}

inline std::uint64_t MixWord(std::uint64_t state, std::uint64_t word) {
  state = (state ^ word) * kWordMultiplier;
  return state ^ (state >> 29);
}

// WordHash64 of bytes that come in pieces: a word may begin in one piece and
// end in a later one.
class WordChain {
 public:
  // Mixes in the words that piece completes and holds, while both this chain
  // and other (over a text given whole) have a whole word left, one word of
  // each at a time; what is left of other's text stays in otherText. Each
  // word of other's text is also handed to look(its bytes, the word).
  template <typename Look>
  void AddBesideWhole(std::string_view piece, WordChain& other, std::string_view& otherText, Look&& look) {
    size_ += piece.size();
    TopUp(piece);
    if (held_ == 0) {
      std::size_t both = std::min(piece.size(), otherText.size()) / 8 * 8;
      for (std::size_t i = 0; i < both; i += 8) {
        state_ = MixWord(state_, WholeLittleEndianWord(piece.data() + i));
        std::uint64_t word = WholeLittleEndianWord(otherText.data() + i);
        other.state_ = MixWord(other.state_, word);
        look(otherText.data() + i, word);
      }
      piece.remove_prefix(both);
      otherText.remove_prefix(both);
      other.size_ += both;
    }
    TakeRest(piece);
  }
  // Mixes in the words of bytes and holds the few bytes behind the last one;
  // with no word held, each whole word also goes to look as above.
  template <typename Look>
  void Add(std::string_view bytes, Look&& look) {
    size_ += bytes.size();
    TopUp(bytes);
    if (bytes.empty()) return;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
      std::uint64_t word = WholeLittleEndianWord(bytes.data() + i);
      state_ = MixWord(state_, word);
      look(bytes.data() + i, word);
    }
    std::memcpy(word_, bytes.data() + i, bytes.size() - i);
    held_ = bytes.size() - i;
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


}  // namespace taly
