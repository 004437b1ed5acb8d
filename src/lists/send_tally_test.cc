// The tally against a plain count of the same sends: names of every length
// around a word, added one by one and in batches past the size at which the
// batches ask for the table ahead, in byte order with their days, past the
// count from which the sort puts names in buckets first.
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

// names behind prefix, of every length from empty to past two words, of the
// given bytes, so that the short ones are often equal and the sort's buckets
// hold from one name to many; sent in a random order about three times each on a few days.
std::vector<Send> Sends(std::size_t names, const std::string& prefix, const std::string& bytes,
                        std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> byte(0, bytes.size() - 1);
  std::vector<std::string> all;
  for (std::size_t i = 0; i < names; ++i) {
    std::string name = prefix;
    for (std::size_t k = 0; k < i % 21; ++k) name += bytes[byte(random)];
    all.push_back(name);
  }
  std::uniform_int_distribution<std::size_t> pick(0, names - 1);
  std::uniform_int_distribution<CivilDay> day(20000, 20003);
  std::vector<Send> sends;
  for (std::size_t i = 0; i < 3 * names; ++i) sends.push_back(Send{all[pick(random)], day(random)});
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
  struct Shape {
    std::size_t names;
    std::string prefix;
    std::string bytes;
  };
  const std::string some = "abcdefghijklmnopqrstuvwxyz0123456789.\\\x80\xE9\xFF";
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  const std::vector<Shape> shapes = {
      {.names = 50, .prefix = "", .bytes = some},
      {.names = 50000, .prefix = "", .bytes = some},
      {.names = 40000, .prefix = "c:\\files\\", .bytes = every},  // buckets of a name or two
  };
  for (const auto& [names, prefix, bytes] : shapes) {
    std::vector<Send> sends = Sends(names, prefix, bytes, random);
    std::vector<std::string> expected = Expected(sends);

    SendTally oneByOne(true);
    for (const Send& send : sends) oneByOne.Add(send.name, send.day);
    EXPECT_EQ(Described(oneByOne), expected) << names << " names one by one";

    SendTally batched(true);
    constexpr std::size_t kBatch = 4096;
    for (std::size_t first = 0; first < sends.size(); first += kBatch) {
      std::size_t count = std::min(kBatch, sends.size() - first);
      batched.AddEach(
          count, [&](std::size_t i) { return std::string_view(sends[first + i].name); },
          [&](std::size_t i) { return sends[first + i].day; });
    }
    EXPECT_EQ(Described(batched), expected) << names << " names in batches";
  }
}

}  // namespace
}  // namespace taly
