// The counter field on its own: where the search finds it or stops, its value,
// and how it is written.
#include "counters/counter_field.h"

#include <gtest/gtest.h>

namespace taly {
namespace {

// Each row is searched on its own. With Matching, the bracket at 13 in "a.zip 1-2-99 [  3) " opens
// no valid field, so it is skipped as the second Datelist word and the search stops at the 3 at
// 16; with Any the same line gives a field from 13 to 17.
TEST(FindCounterField, FindsTheFieldOrStopsWhereTheSearchEnded) {
  struct Case {
    std::string line;
    bool datelist;
    FieldClosing closing;
    // Checked even when no field is found, because ApplyCount inserts a new field at this
    // position: "a.zip desc [5]" stops at 6, and "a.zip" at its length, 5.
    std::size_t open;
    std::optional<std::size_t> close;
  } cases[] = {
      {"a.zip [12] desc", false, FieldClosing::Matching, 6, 9},
      {"a.zip   <  > desc", false, FieldClosing::Matching, 8, 11},
      {"a.zip [] desc", false, FieldClosing::Matching, 6, 7},
      {"a.zip /flag {3} d", false, FieldClosing::Matching, 12, 14},
      {"a.zip [5) desc", false, FieldClosing::Matching, 6, std::nullopt},
      {"a.zip [5) desc", false, FieldClosing::Any, 6, 8},
      {"a.zip [5x] desc", false, FieldClosing::Any, 6, std::nullopt},
      {"a.zip [55", false, FieldClosing::Any, 6, std::nullopt},
      {"a.zip desc [5]", false, FieldClosing::Any, 6, std::nullopt},
      {"a.zip", false, FieldClosing::Any, 5, std::nullopt},
      {"a.zip /flag", false, FieldClosing::Any, 11, std::nullopt},
      {"a.zip 1-2-99 8:00 (4) d", true, FieldClosing::Matching, 18, 20},
      {"a.zip 1-2-99 desc", true, FieldClosing::Matching, 17, std::nullopt},
      {"a.zip 1-2-99", true, FieldClosing::Matching, 12, std::nullopt},
      {"a.zip 1-2-99 [  3] ", true, FieldClosing::Matching, 13, 17},
      {"a.zip 1-2-99 [  3) ", true, FieldClosing::Matching, 16, std::nullopt},
      {"a.zip 1-2-99 [  3) ", true, FieldClosing::Any, 13, 17},
      {"a.zip\t[3] d", false, FieldClosing::Any, 6, 8},
      {"a.zip \t /f\t[3] d", false, FieldClosing::Matching, 11, 13},
      {"a.zip\t1-2-99\t8:00\t(4) d", true, FieldClosing::Matching, 18, 20},
      {"a.zip\t[3\t] d", false, FieldClosing::Any, 6, std::nullopt},
      {"   [3] d", false, FieldClosing::Any, 3, 5},
  };
  for (const Case& c : cases) {
    FieldSearch found = FindCounterField(c.line, c.datelist, c.closing);
    EXPECT_EQ(found.open, c.open) << c.line;
    // Comparing the optionals checks both whether a field was found and where it closes.
    EXPECT_EQ(found.close, c.close) << c.line;
  }
}

// The value is reduced after each digit, so long runs cannot overflow: 70000 leaves 70000 - 65536
// = 4464. A blank after the first digit ends the number, so "[1 2]" gives 1.
TEST(FieldValue, ReadsTheLeadingDigitsModulo65536) {
  struct Case {
    std::string line;
    std::uint16_t value;
  } cases[] = {
      {"[12]", 12},   {"[  7]", 7},          {"[   ]", 0},         {"[1 2]", 1},
      {"[]", 0},      {"[65535]", 65535},    {"[70000]", 4464},    {"[000000000000000000000065537]", 1},
      {"<0009>", 9},  {"[99999999999999999999]", static_cast<std::uint16_t>(65535)},
  };
  for (const Case& c : cases) {
    // The search result is built by hand with open left at 0, so every line in the table must
    // begin with its bracket.
    FieldSearch field;
    field.close = c.line.size() - 1;
    EXPECT_EQ(FieldValue(c.line, field), c.value) << c.line;
  }
}

// CounterLength is a minimum width: 12 in three places gets one pad character, while 12345 in two
// keeps all five digits.
TEST(FormatCounterField, RightAlignsInTheStyleAndNeverCuts) {
  struct Case {
    int style, length;
    bool zero;
    std::uint16_t value;
    std::string field;
  } cases[] = {
      {1, 3, false, 12, "[ 12]"},   {1, 3, true, 12, "[012]"},     {2, 1, false, 0, "{0}"},
      {3, 6, true, 7, "(000007)"},  {4, 5, false, 65535, "<65535>"}, {1, 2, true, 12345, "[12345]"},
  };
  for (const Case& c : cases) {
    Settings s;
    s.CounterStyle = static_cast<std::int16_t>(c.style);
    s.CounterLength = static_cast<std::int16_t>(c.length);
    s.ZeroPadd = c.zero;
    EXPECT_EQ(FormatCounterField(c.value, s), c.field);
  }
}

}  // namespace
}  // namespace taly
