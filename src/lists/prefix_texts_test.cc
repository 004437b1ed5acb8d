// Texts held against the one before come back whole and in order.
#include "lists/prefix_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taly {
namespace {

TEST(PrefixTexts, NumbersComeBackAtEveryWidth) {
  std::string bytes;
  const std::vector<std::uint64_t> numbers{0, 1, 127, 128, 16383, 16384, 0xFFFFFFFFull, ~std::uint64_t{0}};
  for (std::uint64_t number : numbers) AppendVarint(bytes, number);
  EXPECT_EQ(bytes.size(), 1u + 1 + 1 + 2 + 2 + 3 + 5 + 10);
  std::size_t at = 0;
  for (std::uint64_t number : numbers) EXPECT_EQ(ReadVarint(bytes, at), number);
  EXPECT_EQ(at, bytes.size());
}

// Each text against the one before: longer, shorter, equal, unrelated, empty,
// long enough for a two-byte length, with zero and high bytes.
TEST(PrefixTexts, TextsComeBackInOrder) {
  const std::vector<std::string> texts{"C:\\FILES\\A.ZIP", "C:\\FILES\\AB.ZIP", "C:\\FILES\\A", "C:\\FILES\\A", "",
                                       "D:\\X", std::string(300, '\xe9') + std::string(1, '\0'), "", "C:\\FILES\\A"};
  PrefixTexts held;
  for (const std::string& text : texts) held.Append(text);
  held.Append(std::string_view());  // an empty view without a pointer
  EXPECT_EQ(held.size(), texts.size() + 1);
  PrefixTexts::Reader reader(held);
  for (const std::string& text : texts) EXPECT_EQ(reader.Next(), text);
  EXPECT_EQ(reader.Next(), "");
  held.ShrinkToFit();
  PrefixTexts::Reader again(held);
  for (const std::string& text : texts) EXPECT_EQ(again.Next(), text);
}

// Sorted names of one directory take a few bytes each.
TEST(PrefixTexts, SortedNamesTakeFewBytes) {
  PrefixTexts held;
  for (int i = 0; i < 1000; ++i) held.Append("C:\\FILES\\AREA407\\40700" + std::to_string(100 + i) + ".ZIP");
  EXPECT_LT(held.HeldBytes(), 1000u * 12);
}

}  // namespace
}  // namespace taly
