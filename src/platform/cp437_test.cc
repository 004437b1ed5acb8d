// Code page 437 in Unicode: the table checked against characters a sysop knows,
// as a whole (no gaps, no repeats), and its UTF-8 encoding.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace taly::platform {
namespace {

TEST(Cp437, KnownCharactersAndTheirUtf8) {
  struct Case {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"\xfe Reading config...\n", "\xe2\x96\xa0 Reading config...\n"},  // the progress bullet
      {"M\x84rz \x8e\x99\x9a \xe1", "M\xc3\xa4rz \xc3\x84\xc3\x96\xc3\x9c \xc3\x9f"},
      {"\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"},  // a box's top line
      {"\x9e\xe0\xff", "\xe2\x82\xa7\xce\xb1\xc2\xa0"},            // peseta, alpha, hard space
      {std::string("A\0\x1b\t\r\n\x7f", 7), std::string("A\0\x1b\t\r\n\x7f", 7)},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST(Cp437, UpperHalfIsOneDistinctCharacterEach) {
  std::set<char32_t> seen;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char32_t c = Cp437CodePoint(static_cast<unsigned char>(byte));
    EXPECT_GE(c, 0xA0u) << byte;  // never a control character nor ASCII
    EXPECT_TRUE(seen.insert(c).second) << byte;
  }
}

TEST(Utf8, EveryLengthOfTheEncoding) {
  struct Case {
    char32_t codePoint;
    std::string utf8;
  } cases[] = {
      {0x41, "A"},           {0x7F, "\x7f"},         {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},   {0x800, "\xe0\xa0\x80"}, {0xFFFD, "\xef\xbf\xbd"},
      {0x10000, "\xf0\x90\x80\x80"}, {0x10FFFF, "\xf4\x8f\xbf\xbf"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendUtf8(out, c.codePoint);
    EXPECT_EQ(out, c.utf8) << static_cast<unsigned>(c.codePoint);
  }
}

}  // namespace
}  // namespace taly::platform
