// A property of the counting run over random lists and random downloads: the new
// list differs from the old one only inside the counter fields of the lines it
// raised or gave a field, and each such field holds the old value plus the
// downloads of its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "counters/counter_test_support.h"
#include "counters/counter_update_test_support.h"
#include "counters/random_lists_test_support.h"

namespace taly {
namespace {

using namespace counter_testing;

struct Split {
  std::string content;
  std::string end;
};

std::vector<Split> SplitLines(std::string_view bytes) {
  ListLineReader reader(bytes);
  std::vector<Split> lines;
  for (ListLine line; reader.Next(line);) lines.push_back({std::string(line.content), std::string(line.end)});
  return lines;
}

bool AllBlanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Whether text is a counter field: brackets around blanks and digits; the value
// read into value.
bool IsField(std::string_view text, bool sameKind, std::uint32_t& value) {
  static const std::string kOpen = "[{(<", kClose = "]})>";
  if (text.size() < 2 || kOpen.find(text.front()) == std::string::npos) return false;
  std::size_t close = kClose.find(text.back());
  if (close == std::string::npos || (sameKind && kOpen[close] != text.front())) return false;
  std::string_view inside = text.substr(1, text.size() - 2);
  if (inside.find_first_not_of(" 0123456789") != std::string_view::npos) return false;
  value = 0;
  std::size_t digit = inside.find_first_not_of(' ');
  for (; digit < inside.size() && inside[digit] != ' '; ++digit) value = value * 10 + (inside[digit] - '0');
  return true;
}

// Whether before is left, a field of one bracket kind, and right.
bool RaisedBetween(const std::string& before, const std::string& left, const std::string& right) {
  if (before.size() < left.size() + right.size()) return false;
  if (before.compare(0, left.size(), left) != 0) return false;
  if (before.compare(before.size() - right.size(), right.size(), right) != 0) return false;
  std::uint32_t oldValue = 0;
  return IsField(std::string_view(before).substr(left.size(), before.size() - left.size() - right.size()), true,
                 oldValue);
}

// Whether a field was inserted between left and right: left is some start of
// before followed by blanks up to the column, and right a blank followed by the
// rest of before (or by nothing, when before ended there, blanks and all).
bool InsertedBetween(const std::string& before, const std::string& left, const std::string& right) {
  if (right.empty() || right[0] != ' ') return false;
  std::size_t lastText = left.find_last_not_of(' ');
  std::size_t shortest = lastText == std::string::npos ? 0 : lastText + 1;
  for (std::size_t k = shortest; k <= left.size(); ++k) {
    std::string start = left.substr(0, k);
    if (before == start + right.substr(1)) return true;
    bool blanksOnly = before.size() >= k && AllBlanks(std::string_view(before).substr(k));
    if (right == " " && before.compare(0, k, start) == 0 && blanksOnly) return true;
  }
  return false;
}

// Whether the new line is the old one with one field raised or inserted; value
// is the new field's value.
bool OnlyAFieldChanged(const std::string& before, const std::string& after, std::uint32_t& value) {
  for (std::size_t open = 0; open < after.size(); ++open) {
    std::size_t close = after.find_first_of("]})>", open);
    if (close == std::string::npos) break;
    if (!IsField(std::string_view(after).substr(open, close - open + 1), false, value)) continue;
    std::string left = after.substr(0, open), right = after.substr(close + 1);
    if (RaisedBetween(before, left, right) || InsertedBetween(before, left, right)) return true;
  }
  return false;
}

TEST(CounterUpdateProperty, ChangesOnlyTheFieldsOfTheLinesItRaisesOrCreates) {
  int changedLines = 0, unchangedEntries = 0;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    ListMaker maker(seed);
    MadeList made = maker.Make();
    Settings settings = BaseSettings();
    settings.SkipLines = static_cast<std::int16_t>(made.skipLines);
    std::string bytes = made.Bytes();
    std::vector<std::uint32_t> downloads(kFiles.size(), 0);
    std::size_t jobs = maker.Pick(4) + 1;
    for (std::size_t j = 0; j < jobs; ++j) {
      std::size_t file = maker.Pick(kFiles.size());
      CounterJob job{kFiles[file], made.datelist, static_cast<std::uint16_t>(maker.Pick(3) + 1)};
      downloads[file] += job.count;
      JobOutcome outcome;
      bytes = UpdateListBytes(bytes, job, settings, outcome);
    }
    std::vector<Split> after = SplitLines(bytes);
    ASSERT_EQ(after.size(), made.lines.size()) << "seed " << seed;
    EXPECT_EQ(bytes.substr(bytes.size() - made.tail.size()), made.tail) << "seed " << seed;
    for (std::size_t i = 0; i < made.lines.size(); ++i) {
      const MadeLine& line = made.lines[i];
      std::string what = "seed " + std::to_string(seed) + " line " + std::to_string(i) + ": " + line.content;
      EXPECT_EQ(after[i].end, line.end) << what;
      if (after[i].content == line.content) {
        unchangedEntries += line.entry;
        std::size_t known = std::find(kFiles.begin(), kFiles.end(), line.file) - kFiles.begin();
        EXPECT_FALSE(line.entry && known < kFiles.size() && downloads[known] > 0) << what;
        continue;
      }
      ++changedLines;
      ASSERT_TRUE(line.entry) << what << " became " << after[i].content;
      std::uint32_t value = 0;
      EXPECT_TRUE(OnlyAFieldChanged(line.content, after[i].content, value)) << what << " became " << after[i].content;
      std::size_t known = std::find(kFiles.begin(), kFiles.end(), line.file) - kFiles.begin();
      if (known < kFiles.size() && line.valueKnown) {
        EXPECT_EQ(value, (line.value.value_or(0) + downloads[known]) % 65536) << what << " became " << after[i].content;
      }
    }
  }
  EXPECT_GT(changedLines, 300);
  EXPECT_GT(unchangedEntries, 300);
}

}  // namespace
}  // namespace taly
