// The bucket of a text: unsigned bytes summed in 16 bits, modulo 101.
#include "lists/name_hash.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace taly
