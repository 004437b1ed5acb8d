// The wildcard matcher against a table of patterns and names.
#include "lists/wild_match.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace taly {
namespace {

// The matcher as it once was: one recursive call per "*" and per character. Kept
// here as the reference that the iterative matcher must agree with.
namespace reference {

bool SetContains(std::string_view pattern, std::size_t pos, unsigned char c, std::size_t& end, bool& closed) {
  bool member = false;
  bool haveLast = false;
  unsigned char last = 0;
  closed = false;
  bool first = true;
  while (pos < pattern.size()) {
    if (!first && pattern[pos] == ']') {
      end = pos + 1;
      closed = true;
      return member;
    }
    unsigned char item = static_cast<unsigned char>(pattern[pos]);
    if (item == '-' && haveLast && pos + 1 < pattern.size()) {
      unsigned char high = static_cast<unsigned char>(pattern[pos + 1]);
      if (c >= last && c <= high) member = true;
      pos += 2;
    } else {
      if (c == item) member = true;
      last = item;
      haveLast = true;
      pos += 1;
    }
    first = false;
  }
  return false;
}

bool Match(std::string_view pattern, std::size_t p, std::string_view name, std::size_t n) {
  for (;;) {
    if (n == name.size()) {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      return p == pattern.size();
    }
    if (p == pattern.size()) return false;
    char pc = pattern[p];
    if (pc == '*') {
      if (Match(pattern, p + 1, name, n)) return true;
      ++n;
      continue;
    }
    if (pc == '[') {
      std::size_t end = 0;
      bool closed = false;
      bool member = SetContains(pattern, p + 1, static_cast<unsigned char>(name[n]), end, closed);
      if (!closed || !member) return false;
      p = end;
      ++n;
      continue;
    }
    if (pc != '?' && pc != name[n]) return false;
    ++p;
    ++n;
  }
}

}  // namespace reference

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

// Random short patterns and names over a small alphabet, so that stars, sets,
// ranges, unclosed sets and matches of every kind occur often.
TEST(WildMatch, AgreesWithTheRecursiveMatcher) {
  const std::string patternBytes = "ab*?[]-x\\\xe4";
  const std::string nameBytes = "abx-]\\\xe4";
  std::mt19937 random(16);
  auto text = [&random](const std::string& alphabet, std::size_t most) {
    std::string out(random() % (most + 1), '\0');
    for (char& c : out) c = alphabet[random() % alphabet.size()];
    return out;
  };
  int fits = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string pattern = text(patternBytes, 10);
    std::string name = text(nameBytes, 8);
    bool expected = reference::Match(pattern, 0, name, 0);
    ASSERT_EQ(WildMatch(pattern, name), expected) << "pattern '" << pattern << "' name '" << name << "'";
    fits += expected;
  }
  EXPECT_GT(fits, 2000);   // the inputs are not all misses
}

// Runs of stars once took exponential time, and a million of them overflowed the stack.
TEST(WildMatch, LongRunsOfStars) {
  const std::string name44 = "a-rather-long-download-name-of-44-bytes1.zip";
  const std::string million(1000000, '*');
  EXPECT_FALSE(WildMatch(std::string(30, '*') + "x", name44));
  EXPECT_TRUE(WildMatch(std::string(30, '*') + "p", name44 + "p"));
  EXPECT_TRUE(WildMatch(million, name44));
  EXPECT_TRUE(WildMatch(million, ""));
  EXPECT_FALSE(WildMatch(million + "x", name44));
  EXPECT_TRUE(WildMatch("a" + million + ".zip", name44));
  EXPECT_TRUE(WildMatch("*z", std::string(1000000, 'z')));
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
