// The one-sweep search of a needle set against a plain search at every position:
// random texts of few letters (so that anchors stand often), needles shorter and
// longer than a step, of one byte, of repeated bytes, prefixes of each other and
// twice in the set, in blocks of every length around the step and tail bounds,
// by each width of step the processor has.
#include "logscan/needle_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace taly {
namespace {

std::vector<NeedleHit> PlainSearch(std::string_view text, const std::vector<std::string>& needles) {
  std::vector<NeedleHit> hits;
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (std::size_t k = 0; k < needles.size(); ++k) {
      if (text.substr(at, needles[k].size()) == needles[k]) hits.push_back(NeedleHit{at, k});
    }
  }
  return hits;
}

std::string Describe(const std::vector<NeedleHit>& hits) {
  std::string out;
  for (const NeedleHit& hit : hits) out += std::to_string(hit.position) + ":" + std::to_string(hit.needle) + " ";
  return out;
}

std::string RandomText(std::mt19937& random, std::size_t size) {
  std::uniform_int_distribution<int> letter(0, 3);
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += "abc\n"[letter(random)];
  return text;
}

// The sweeps this processor can make; the widest one is always among them.
std::vector<NeedleSweep> Sweeps() {
  std::vector<NeedleSweep> sweeps;
  for (NeedleSweep sweep : {NeedleSweep::kWidest, NeedleSweep::kSteps16, NeedleSweep::kSteps32}) {
    if (CanSweep(sweep)) sweeps.push_back(sweep);
  }
  return sweeps;
}

TEST(NeedleSet, FindsEveryNeedleAtEveryPositionInOrder) {
  const std::vector<std::vector<std::string>> sets = {
      {"b"},
      {"ab", "ba"},
      {"abc", "ab", "abc"},
      {"aaa", "c\na", "bcab"},
      {"abcabcabcabcabcab", "cabca", "a", "b\nb"},
      {"aa", "bb", "cc", "ab", "ba"},
      {"aa", "bb", "cc", "ab", "ba", "ca"},
      {"aa", "bb", "cc", "ab", "ba", "ca", "\n\n", "abcab"},
      {std::string(40, 'a'), "abababababababababababababababab"},
  };
  for (NeedleSweep sweep : Sweeps()) {
    std::mt19937 random(7);
    for (const auto& needles : sets) {
      NeedleSet set(needles, sweep);
      std::vector<NeedleHit> hits;
      set.FindAll(RandomText(random, 300), hits);  // the sample that tunes the anchors
      for (std::size_t size = 0; size < 200; ++size) {
        std::string text = RandomText(random, size);
        set.FindAll(text, hits);
        EXPECT_EQ(Describe(hits), Describe(PlainSearch(text, needles)))
            << needles.front() << ", size " << size << ", sweep " << static_cast<int>(sweep);
      }
    }
  }
}

TEST(NeedleSet, AnchorsFromAnySampleFindTheSame) {
  const std::vector<std::string> needles = {"Sending", "Sent-Zmodem", "File sent:", "DL-"};
  const std::string text =
      "+ 21 Dec 20:03:10 BINK Sending C:\\F\\A.ZIP\r\n: 21 Dec MAX  DL-Z B.ZIP\r\n"
      "+ 21 Dec BINK Sent-Zmodem C.ZIP; 1 bytes\r\nFile sent: DL-Sending Sent-Zmodem\n";
  for (const char* sample : {"", "S", "eeeeeeeeee", "-------", "zzzz"}) {
    NeedleSet set(needles, Sweeps().back());
    std::vector<NeedleHit> hits;
    set.FindAll(sample, hits);
    set.FindAll(text, hits);
    EXPECT_EQ(Describe(hits), Describe(PlainSearch(text, needles))) << "sample \"" << sample << "\"";
  }
}

}  // namespace
}  // namespace taly
