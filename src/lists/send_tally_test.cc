// The tally against a plain count of the same sends: names of every length
// around a word, added one by one and in batches past the size at which the
// batches ask for the table ahead, in byte order with their days.
#include "lists/send_tally.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace taly {
namespace {

struct Send {
  std::string name;
  CivilDay day = 0;
};

// distinct names behind prefix, sent in a random order about three times each
// on a few days.
std::vector<Send> Sends(std::size_t distinct, const std::string& prefix, std::mt19937& random) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < distinct; ++i) {
    std::string name = "c:\\files\\area" + std::to_string(i % 997) + "\\" + std::to_string(i * 7919);
    name.resize(i % 41);  // every length from empty to five words, most of them with a shared start
    if (i % 41 >= 30) name += std::to_string(i) + ".zip\xE9";
    names.push_back(prefix + name);
  }
  std::uniform_int_distribution<std::size_t> pick(0, distinct - 1);
  std::uniform_int_distribution<CivilDay> day(20000, 20003);
  std::vector<Send> sends;
  for (std::size_t i = 0; i < 3 * distinct; ++i) sends.push_back(Send{names[pick(random)], day(random)});
  return sends;
}

std::string Describe(const NameRun& run) {
  std::string out = std::string(run.name) + " x" + std::to_string(run.count) + ":";
  for (const DayCount& d : run.days) out += " " + std::to_string(d.day) + "=" + std::to_string(d.count);
  return out;
}

std::vector<std::string> Expected(const std::vector<Send>& sends) {
  std::map<std::string, std::map<CivilDay, std::size_t>> days;
  for (const Send& send : sends) ++days[send.name][send.day];
  std::vector<std::string> out;
  for (const auto& [name, byDay] : days) {
    NameRun run{.name = name, .count = 0, .days = {}};
    for (const auto& [day, count] : byDay) {
      run.count += count;
      run.days.push_back(DayCount{.day = day, .count = count});
    }
    out.push_back(Describe(run));
  }
  return out;
}

std::vector<std::string> Described(SendTally& tally) {
  std::vector<std::string> out;
  for (const NameRun& run : tally.TakeSortedRuns()) out.push_back(Describe(run));
  return out;
}

TEST(SendTally, CountsEverySendOnceInByteOrderWithItsDays) {
  std::mt19937 random(5);
  // Behind a start all names share, the sort looks at their bytes from its end on.
  const std::vector<std::pair<std::size_t, std::string>> shapes = {{50, ""}, {40000, ""}, {3000, "c:\\files\\"}};
  for (const auto& [distinct, prefix] : shapes) {
    std::vector<Send> sends = Sends(distinct, prefix, random);
    std::vector<std::string> expected = Expected(sends);

    SendTally oneByOne(true);
    for (const Send& send : sends) oneByOne.Add(send.name, send.day);
    EXPECT_EQ(Described(oneByOne), expected) << distinct << " names one by one";

    SendTally batched(true);
    constexpr std::size_t kBatch = 4096;
    for (std::size_t first = 0; first < sends.size(); first += kBatch) {
      std::size_t count = std::min(kBatch, sends.size() - first);
      batched.AddEach(
          count, [&](std::size_t i) { return std::string_view(sends[first + i].name); },
          [&](std::size_t i) { return sends[first + i].day; });
    }
    EXPECT_EQ(Described(batched), expected) << distinct << " names in batches";
  }
}

}  // namespace
}  // namespace taly
