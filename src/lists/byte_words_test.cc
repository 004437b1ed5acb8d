// The word-a-step helpers against the byte they stand for: every byte value at
// every place of a word, among neighbours that differ from it by one bit (where
// a carry or borrow between bytes would show). The lowering is the platform's
// FoldAsciiWord, as the scan lowers a name with it.
#include "lists/byte_words.h"

#include "platform/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

namespace taly {
namespace {

TEST(ByteWords, EveryByteAtEveryPlaceIsFoundAndLoweredAlone) {
  int marked = 0;
  for (int value = 0; value < 256; ++value) {
    for (std::size_t place = 0; place < kWordBytes; ++place) {
      for (int neighbour : {value ^ 1, value ^ 0x80, 0, 0xFF}) {
        char bytes[kWordBytes];
        for (char& b : bytes) b = static_cast<char>(neighbour);
        bytes[place] = static_cast<char>(value);
        std::uint64_t word = LoadWord(bytes);
        std::uint64_t equal = BytesEqual(word, Repeated(static_cast<char>(value)));
        for (std::size_t i = 0; i < kWordBytes; ++i) {
          bool expected = bytes[i] == static_cast<char>(value);
          EXPECT_EQ((equal >> (8 * i + 7) & 1) != 0, expected) << value << " at " << place << ", byte " << i;
        }
        EXPECT_EQ(equal & ~0x8080808080808080ULL, 0u);
        if (neighbour != value) {
          EXPECT_EQ(FirstMarked(equal), place);
          EXPECT_EQ(LastMarked(equal), place);
          ++marked;
        }
        char out[kWordBytes];
        StoreWord(out, platform::FoldAsciiWord(word));
        for (std::size_t i = 0; i < kWordBytes; ++i) {
          EXPECT_EQ(static_cast<unsigned char>(out[i]), platform::FoldAscii(bytes[i])) << value;
        }
      }
    }
  }
  EXPECT_GT(marked, 0);
}

// A text folded eight bytes at a time and then byte by byte, at every length
// around a word's, in place and into other room.
TEST(ByteWords, TextsOfEveryLengthAreFoldedWhole) {
  for (std::size_t size = 0; size <= 40; ++size) {
    for (int first = 0; first < 256; first += 37) {
      std::string text(size, '\0');
      for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((first + 11 * i) % 256);
      std::string expected = text;
      for (char& c : expected) c = static_cast<char>(platform::FoldAscii(c));
      std::string into(size, '\0');
      platform::FoldAsciiInto(into.data(), text.data(), size);
      EXPECT_EQ(into, expected) << size;
      platform::FoldAsciiInto(text.data(), text.data(), size);
      EXPECT_EQ(text, expected) << size;
    }
  }
}

}  // namespace
}  // namespace taly
