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

namespace taly {
namespace {

// A list of names with their days, noted as a scan notes them.
struct DatedList {
  StringList list;
  SentDays days;
  void Add(const char* name, CivilDay day) {
    days.Note(list.size(), day);
    list.Append(name);
  }
};

TEST(NameRuns, DatedRunsCountEachNameByDayInOrder) {
  DatedList d;
  // A second log that begins earlier than the first one ended.
  for (auto [name, day] : std::vector<std::pair<const char*, CivilDay>>{
           {"b.zip", 10}, {"a.zip", 10}, {"b.zip", 11}, {"b.zip", 11}, {"b.zip", 9}, {"a.zip", 11}, {"b.zip", 10}}) {
    d.Add(name, day);
  }
  std::vector<NameRun> sorted = SortedRuns(d.list, &d.days);
  ASSERT_EQ(sorted.size(), 2u);
  EXPECT_EQ(sorted[0].name, "a.zip");
  EXPECT_EQ(sorted[0].days, (std::vector<DayCount>{{10, 1}, {11, 1}}));
  EXPECT_EQ(sorted[1].count, 5u);
  EXPECT_EQ(sorted[1].days, (std::vector<DayCount>{{9, 1}, {10, 2}, {11, 2}}));
  std::vector<NameRun> adjacent = AdjacentRuns(d.list, &d.days);
  ASSERT_EQ(adjacent.size(), 5u);
  EXPECT_EQ(adjacent[2].days, (std::vector<DayCount>{{9, 1}, {11, 2}}));
  EXPECT_TRUE(SortedRuns(d.list)[1].days.empty());
}

TEST(SentDays, DaysFollowTheElementsThatAreKeptOrTakenBack) {
  DatedList d;
  for (auto [name, day] : std::vector<std::pair<const char*, CivilDay>>{
           {"a", 1}, {"x", 1}, {"b", 2}, {"x", 3}, {"x", 3}, {"c", 3}, {"d", 4}}) {
    d.Add(name, day);
  }
  KeepIfWithDays(d.list, &d.days, [&](std::size_t i) { return d.list.Text(i) != "x"; });
  EXPECT_EQ(d.days.Spans(), (std::vector<SentDays::Span>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
  d.days.TruncateTo(2);
  EXPECT_EQ(d.days.Spans(), (std::vector<SentDays::Span>{{0, 1}, {1, 2}}));
  // Dropping a whole day joins its neighbours when they are one day.
  DatedList e;
  for (auto [name, day] : std::vector<std::pair<const char*, CivilDay>>{{"a", 1}, {"x", 2}, {"b", 1}}) e.Add(name, day);
  KeepIfWithDays(e.list, &e.days, [&](std::size_t i) { return e.list.Text(i) != "x"; });
  EXPECT_EQ(e.days.Spans(), (std::vector<SentDays::Span>{{0, 1}}));
  EXPECT_EQ(e.list.size(), 2u);
}

}  // namespace
}  // namespace taly
