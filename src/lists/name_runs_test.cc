// The runs of equal names: counting the distinct texts gives the runs of the
// sorted list, and walking the list gives its adjacent runs.
#include "lists/name_runs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace taly {
namespace {

std::vector<std::pair<std::string, std::size_t>> Plain(const std::vector<NameRun>& runs) {
  std::vector<std::pair<std::string, std::size_t>> plain;
  for (const NameRun& run : runs) plain.emplace_back(std::string(run.name), run.count);
  return plain;
}

StringList ListOf(const std::vector<std::string>& texts) {
  StringList list;
  for (const std::string& text : texts) list.Append(text);
  return list;
}

TEST(NameRuns, AdjacentRunsFollowTheList) {
  StringList list = ListOf({"b.zip", "b.zip", "a.zip", "b.zip", "", ""});
  using Runs = std::vector<std::pair<std::string, std::size_t>>;
  EXPECT_EQ(Plain(AdjacentRuns(list)), (Runs{{"b.zip", 2}, {"a.zip", 1}, {"b.zip", 1}, {"", 2}}));
  EXPECT_TRUE(AdjacentRuns(StringList()).empty());
}

// The oracle is the list sorted whole, then walked: names with bytes above 127,
// prefixes of each other and the empty name all take the same places.
TEST(NameRuns, SortedRunsAreTheRunsOfTheSortedList) {
  std::mt19937 random(7);
  const std::string alphabet = std::string("ab.\xe9\x80") + '\0';
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<std::string> texts;
    std::size_t size = random() % 40;
    for (std::size_t i = 0; i < size; ++i) {
      std::string text;
      for (std::size_t n = random() % 4; n > 0; --n) text += alphabet[random() % alphabet.size()];
      texts.push_back(text);
    }
    StringList list = ListOf(texts);
    StringList sorted = ListOf(texts);
    sorted.Sort(SortKey::kText, SortDirection::kAscending);
    EXPECT_EQ(Plain(SortedRuns(list)), Plain(AdjacentRuns(sorted))) << trial;
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(list.Text(i), texts[i]) << "the list is not reordered";
  }
}

}  // namespace
}  // namespace taly
