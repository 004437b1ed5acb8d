// Eight bytes of text looked at as one 64-bit word, the first byte lowest: the
// scanner's searches within a line (its start, the end of a name), the
// lowering of a name and the line feeds of a rewritten list's words take a
// word a step instead of a byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lists/word_chain.h"

namespace taly {

inline constexpr std::size_t kWordBytes = 8;
inline constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;

// The eight bytes at text, the first one lowest on every processor.
inline std::uint64_t LoadWord(const char* text) { return WholeLittleEndianWord(text); }

// Puts a word as LoadWord reads it back at text.
inline void StoreWord(char* text, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(text, &word, kWordBytes);
}

// A word of eight bytes c.
constexpr std::uint64_t Repeated(char c) { return 0x0101010101010101ULL * static_cast<unsigned char>(c); }

// The top bit of each byte of word that equals the byte of repeated (made by
// Repeated), and no other bit: exact for every byte, with no carry between them.
inline std::uint64_t BytesEqual(std::uint64_t word, std::uint64_t repeated) {
  std::uint64_t x = word ^ repeated;
  return ~(((x & kLowBits) + kLowBits) | x | kLowBits);
}

// The first and the last byte that bits (made by BytesEqual, not 0) marks.
inline std::size_t FirstMarked(std::uint64_t bits) { return static_cast<std::size_t>(std::countr_zero(bits)) / 8; }
inline std::size_t LastMarked(std::uint64_t bits) { return 7 - static_cast<std::size_t>(std::countl_zero(bits)) / 8; }

}  // namespace taly
