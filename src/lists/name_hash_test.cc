// The bucket of a text: unsigned bytes summed in 16 bits, modulo 101.
#include "lists/name_hash.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace taly {
namespace {

TEST(NameHash, UnsignedBytesSummedInSixteenBits) {
  struct Case {
    std::string text;
    int bucket;
  };
  const Case cases[] = {
      {"", 0},
      {"a", 97},
      {"ab", (97 + 98) % 101},
      {"\xff", 255 % 101},                          // bytes count as 0-255, never negative
      {std::string(257, '\xff'), 65535 % 101},      // the largest sum that fits
      {std::string(258, '\xff'), (65790 - 65536) % 101},  // the sum wraps at 65536
  };
  for (const Case& c : cases) EXPECT_EQ(NameHash(c.text), c.bucket) << c.text.size() << " bytes";
}

// The sum taken eight bytes at a time against the byte-by-byte one, at every
// length around a word's and with bytes of every value, the high ones above all.
TEST(NameHash, EightBytesAtATimeGiveTheBytesOwnSum) {
  std::mt19937 random(23);
  for (std::size_t length = 0; length <= 300; ++length) {
    for (int round = 0; round < 4; ++round) {
      std::string text(length, '\0');
      for (char& c : text) c = static_cast<char>(round == 0 ? 0xff : random() % 256);
      unsigned short sum = 0;
      for (char c : text) sum = static_cast<unsigned short>(sum + static_cast<unsigned char>(c));
      ASSERT_EQ(NameHash(text), sum % kHashBuckets) << length << " bytes, round " << round;
      ASSERT_EQ(NameHash(std::string_view(text).substr(length / 3)), NameHash(text.substr(length / 3)));
    }
  }
}

}  // namespace
}  // namespace taly
