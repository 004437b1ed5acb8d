// The directory entry matcher against the recursive matcher it replaced, and on
// patterns far longer than any name.
#include "platform/file_name_match.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace taly::platform {
namespace {

// The matcher as it once was, one recursive call per character; the reference
// that the iterative matcher must agree with.
unsigned char ReferenceFold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

bool ReferenceMatches(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*')
    return ReferenceMatches(pattern + 1, name) || (*name != '\0' && ReferenceMatches(pattern, name + 1));
  if (*name == '\0') return false;
  if (*pattern != '?' && ReferenceFold(*pattern) != ReferenceFold(*name)) return false;
  return ReferenceMatches(pattern + 1, name + 1);
}

TEST(FileNameMatches, AgreesWithTheRecursiveMatcher) {
  const std::string patternBytes = "aB*?.z[\xc4";
  const std::string nameBytes = "AbZ.[\xc4\xe4";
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
    bool expected = ReferenceMatches(pattern.c_str(), name.c_str());
    ASSERT_EQ(FileNameMatches(pattern.c_str(), name.c_str()), expected)
        << "pattern '" << pattern << "' name '" << name << "'";
    fits += expected;
  }
  EXPECT_GT(fits, 2000);  // the inputs are not all misses
}

// Runs of stars once took exponential time, and a million of them overflowed the stack.
TEST(FileNameMatches, LongRunsOfStars) {
  const std::string name = "a-rather-long-download-name-of-44-bytes1.zip";
  const std::string million(1000000, '*');
  EXPECT_FALSE(FileNameMatches((std::string(30, '*') + "x").c_str(), name.c_str()));
  EXPECT_TRUE(FileNameMatches(million.c_str(), name.c_str()));
  EXPECT_FALSE(FileNameMatches((million + "x").c_str(), name.c_str()));
  EXPECT_TRUE(FileNameMatches(("A" + million + ".ZIP").c_str(), name.c_str()));
}

}  // namespace
}  // namespace taly::platform
