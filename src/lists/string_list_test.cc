// StringList order, stability and live-element count.
#include "lists/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taly {
namespace {

// Pins down StringList's behaviour: elements stay in append order, optional companions move with
// their element when sorted, and ties keep their input order in either direction. Several tests
// compare the texts, copied out here, with an expected sequence. The last one follows the element
// count through append, move, clear and destruction.
std::vector<std::string> Texts(const StringList& list) {
  std::vector<std::string> out;
  for (const ListItem& item : list) out.emplace_back(item.text);
  return out;
}

TEST(StringList, AppendKeepsOrderAndCopiesCompanions) {
  StringList list;
  list.Append("x");
  list.Append("y", std::string_view("1"));
  list.Append("z", std::nullopt, std::string_view(""), std::string_view("3"));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_FALSE(list.Extra(0, 1));
  EXPECT_EQ(*list.Extra(1, 1), "1");
  // A companion that was not given reads as absent, while one given as an empty string is present
  // and empty.
  EXPECT_FALSE(list.Extra(2, 1));
  ASSERT_TRUE(list.Extra(2, 2));
  EXPECT_EQ(*list.Extra(2, 2), "");
  EXPECT_EQ(*list.Extra(2, 3), "3");
}

TEST(StringList, LongTextsSurviveLaterAppends) {
  StringList list;
  std::string big(200000, 'b');
  list.Append("a");
  list.Append(big);
  // The first two texts must outlast whatever growth these appends cause. With two elements before
  // the loop, name19999 lands at index 20001.
  for (int i = 0; i < 20000; ++i) list.Append("name" + std::to_string(i));
  EXPECT_EQ(list.Text(0), "a");
  EXPECT_EQ(list.Text(1), big);
  EXPECT_EQ(list.Text(20001), "name19999");
}

TEST(StringList, SortsByUnsignedBytesInBothDirections) {
  StringList list;
  // The byte 0xe4 is 228 unsigned but negative as a signed char, which would put it before "B"
  // instead of last.
  for (const char* s : {"b", "a", "B", "\xe4", "ab"}) list.Append(s);
  list.Sort(SortKey::kText, SortDirection::kAscending);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"B", "a", "ab", "b", "\xe4"}));
  list.Sort(SortKey::kText, SortDirection::kDescending);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"\xe4", "b", "ab", "a", "B"}));
}

TEST(StringList, SortIsStableInBothDirections) {
  struct Case {
    SortDirection direction;
    std::vector<std::string> expected;
  };
  // x1 and x3 tie on "00002". Reversing an ascending result would give x3, x1, x2, so the
  // descending case rules out that shortcut.
  for (const Case& c :
       {Case{SortDirection::kDescending, {"x1", "x3", "x2"}}, Case{SortDirection::kAscending, {"x2", "x1", "x3"}}}) {
    StringList list;
    list.Append("x1", std::string_view("00002"));
    list.Append("x2", std::string_view("00001"));
    list.Append("x3", std::string_view("00002"));
    list.Sort(SortKey::kExtra1, c.direction);
    EXPECT_EQ(Texts(list), c.expected) << "direction " << static_cast<int>(c.direction);
  }
  StringList same;
  for (const char* s : {"k", "k", "k"}) same.Append(s, std::string_view(s));
  same.Sort(SortKey::kExtra3, SortDirection::kDescending);  // a companion no element has
  EXPECT_EQ(same.size(), 3u);
  // Equal texts keep their input order in both directions; the companions tell them apart.
  for (SortDirection direction : {SortDirection::kAscending, SortDirection::kDescending}) {
    StringList equal;
    for (const char* tag : {"1", "2", "3"}) equal.Append("k", std::string_view(tag));
    equal.Sort(SortKey::kText, direction);
    std::vector<std::string> tags;
    for (const ListItem& item : equal) tags.emplace_back(*item.extra1);
    EXPECT_EQ(tags, (std::vector<std::string>{"1", "2", "3"})) << "direction " << static_cast<int>(direction);
  }
}

TEST(StringList, SortKeepsCompanionsWithTheirElement) {
  StringList list;
  list.Append("b", std::string_view("B1"), std::string_view("B2"), std::string_view("B3"));
  list.Append("a", std::string_view("A1"), std::string_view("A2"), std::string_view("A3"));
  list.Sort(SortKey::kText, SortDirection::kAscending);
  EXPECT_EQ(list.Text(0), "a");
  EXPECT_EQ(*list.Extra(0, 3), "A3");
  EXPECT_EQ(*list.Extra(1, 2), "B2");
}

TEST(StringList, ElementCountFollowsAppendsAndFrees) {
  // Later counts are taken relative to this one, so elements alive elsewhere don't matter.
  long before = ListElementCount();
  {
    StringList list;
    list.Append("1");
    list.Append("2");
    list.Append("3");
    EXPECT_EQ(ListElementCount(), before + 3);
    // Moving hands the elements over instead of copying them, so the total must not rise.
    StringList moved = std::move(list);
    EXPECT_EQ(ListElementCount(), before + 3);
    moved.Clear();
    EXPECT_EQ(ListElementCount(), before);
    // Leaves the destructor one element to free at the end of the block.
    moved.Append("4");
  }
  EXPECT_EQ(ListElementCount(), before);
}

}  // namespace
}  // namespace taly
