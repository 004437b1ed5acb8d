// The wildcard matcher against a table of patterns and names.
#include "lists/wild_match.h"

#include <gtest/gtest.h>

namespace taly {
namespace {

struct Case {
  const char* pattern;
  const char* name;
  bool fits;
};

TEST(WildMatch, Table) {
  const Case cases[] = {
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"*", "anything.zip", true},
      {"**", "anything", true},
      {"*.zip", "foo.zip", true},
      {"*.zip", ".zip", true},
      {"*.zip", "foo.zip2", false},
      {"foo?", "foo", false},
      {"foo*", "foo", true},
      {"?", "a", true},
      {"?", "ab", false},
      {"FOO.ZIP", "foo.zip", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[]a]x", "]x", true},
      {"[]a]x", "ax", true},
      {"[0-9x]", "x", true},
      {"[0-9x]", "5", true},
      {"[a-c-e]", "d", true},
      {"[a-c-e]", "f", false},
      {"*\\foo.zip", "c:\\files\\foo.zip", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"[\x80-\xff]", "\xe4", true},
      // A set that is never closed fits nothing, and never reads past the pattern.
      {"[ab", "a", false},
      {"[a-", "a", false},
      {"x[", "x", false},
      {"x[", "xy", false},
      // A "-" as the first item is an ordinary member.
      {"[-a]", "-", true},
      {"[-a]", "a", true},
      {"[-a]", "b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildMatch(c.pattern, c.name), c.fits) << "pattern '" << c.pattern << "' name '" << c.name << "'";
  }
}

TEST(MatchesAnyPattern, UppercasesPatternsAndStopsAtFirstFit) {
  StringList patterns;
  EXPECT_FALSE(MatchesAnyPattern(patterns, "BAR"));
  patterns.Append("a*");
  patterns.Append("b*");
  EXPECT_TRUE(MatchesAnyPattern(patterns, "BAR"));
  EXPECT_FALSE(MatchesAnyPattern(patterns, "CAR"));
  StringList gif;
  gif.Append("*.gif");
  EXPECT_TRUE(MatchesAnyPattern(gif, "FOO.GIF"));
}

}  // namespace
}  // namespace taly
