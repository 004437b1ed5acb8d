// Little-endian reads: bytes above 0x7F are never sign-extended, and no read at
// an offset or through the cursor goes past the end of its range.
#include "lists/byte_cursor.h"

#include <gtest/gtest.h>

#include <string>

namespace taly {
namespace {

TEST(LittleEndianAt, ReadsWithinTheRangeOnly) {
  const std::string bytes("\x3a\x95\x01\x1a\xff\x80", 6);
  struct Case {
    std::size_t offset;
    std::size_t width;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {0, 4, 0x1a01953a}, {4, 2, 0x80ff}, {5, 1, 0x80}, {0, 6, 0x80ff1a01953aull},
      {5, 2, 0},          {6, 1, 0},      {7, 0, 0},    {0, 9, 0},  // past the end, or wider than 8
  };
  for (const Case& c : cases)
    EXPECT_EQ(LittleEndianAt(bytes, c.offset, c.width), c.expected) << c.offset << "+" << c.width;
  EXPECT_EQ(LittleU16At(bytes, 4), 0x80ff);
  EXPECT_EQ(LittleU32At(bytes, 0), 0x1a01953au);
  EXPECT_EQ(LittleU32At(bytes, 3), 0u);
}

TEST(ByteCursor, ReadsFrontToBackAndStopsAtTheEnd) {
  ByteCursor cursor(
      std::string_view("\x07\x00\x00\x00\xfe\xff"
                       "abc",
                       9));
  EXPECT_EQ(cursor.Little(4), 7u);
  EXPECT_EQ(cursor.Little(2), 0xfffeu);
  EXPECT_EQ(cursor.Little(4), 0u);  // three bytes left: nothing read
  EXPECT_EQ(cursor.offset(), 6u);
  EXPECT_EQ(cursor.Take(5), "abc");
  EXPECT_EQ(cursor.offset(), 9u);
  EXPECT_EQ(cursor.left(), 0u);
  EXPECT_EQ(cursor.Take(1), "");
}

TEST(AppendLittleEndian, WritesWhatTheReadsRead) {
  std::string out;
  AppendLittleEndian(out, 0x1a01953a, 4);
  AppendLittleEndian(out, 0x1234567890abcdefull, 8);
  AppendLittleEndian(out, 0x1ff, 1);  // only the low byte
  ASSERT_EQ(out.size(), 13u);
  EXPECT_EQ(LittleU32At(out, 0), 0x1a01953au);
  EXPECT_EQ(LittleEndianAt(out, 4, 8), 0x1234567890abcdefull);
  EXPECT_EQ(LittleEndianAt(out, 12, 1), 0xffu);
}

}  // namespace
}  // namespace taly
