// Leaving out .tic companions and .tic names.
#include "driver/tic_pairs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taly {
namespace {

// Builds a list from plain names, filters it in place and compares the remaining texts in order.
// The days argument stays at its null default, so names alone are checked.
StringList Make(const std::vector<std::string>& names) {
  StringList list;
  for (const auto& n : names) list.Append(n);
  return list;
}

std::vector<std::string> Texts(const StringList& list) {
  std::vector<std::string> out;
  for (const ListItem& item : list) out.emplace_back(item.text);
  return out;
}

TEST(TicPairs, CompanionsInBothOrders) {
  struct Case {
    std::vector<std::string> in;
    bool ticBefore;
    std::vector<std::string> out;
    // With no ends the whole list counts as one log.
    LogEnds logEnds = {};
  };
  // In the third case 1.tic is kept and takes 2.tic as its companion; that spends the skip, so
  // 3.tic is kept in turn and takes c.zip. The repeated end in {2, 2, 4} and the leading 0 in {0,
  // 3} are logs that gave no names.
  const Case cases[] = {
      {{"a.zip", "a.tic", "b.zip"}, false, {"a.tic", "b.zip"}},
      {{"a.tic", "a.zip", "b.zip"}, true, {"a.tic", "b.zip"}},
      {{"1.tic", "2.tic", "3.tic", "c.zip"}, true, {"1.tic", "3.tic"}},
      {{"a.zip", "b.zip"}, false, {"a.zip", "b.zip"}},
      {{"a.zip", "c:\\new.tic\\b.zip"}, false, {"c:\\new.tic\\b.zip"}},
      {{"a.tic"}, true, {"a.tic"}},
      // A .tic pairs only with a name of its own log.
      {{"bbs.zip", "a.tic", "a.zip"}, false, {"bbs.zip", "a.tic", "a.zip"}, {1}},
      {{"x.zip", "x.tic", "y.zip", "z.zip"}, false, {"x.tic", "y.zip", "z.zip"}, {2, 3}},
      {{"a.zip", "last.tic", "next.zip"}, true, {"a.zip", "last.tic", "next.zip"}, {2}},
      {{"a.tic", "a.zip", "b.tic", "b.zip"}, true, {"a.tic", "b.tic"}, {2, 2, 4}},
      {{"a.zip", "b.tic", "c.zip"}, false, {"b.tic", "c.zip"}, {0, 3}},
  };
  for (const Case& c : cases) {
    StringList list = Make(c.in);
    DropTicCompanions(list, c.ticBefore, c.logEnds);
    EXPECT_EQ(Texts(list), c.out);
  }
}

TEST(TicPairs, TicNamesDropAnywhereInTheName) {
  // d.tics goes as well, because the match is on ".tic" inside the name and not on the extension.
  StringList list = Make({"a.tic", "c:\\new.tic\\b.zip", "c.zip", "d.tics"});
  // Counted after the list is made, so the difference is just the three dropped elements.
  long before = ListElementCount();
  DropTicNames(list);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c.zip"}));
  EXPECT_EQ(ListElementCount(), before - 3);
}

}  // namespace
}  // namespace taly
