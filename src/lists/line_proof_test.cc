/*
 * Checks which lines get into the proof of a rewrite and in which texts that proof stands. Small
 * handmade texts cover the rules one by one; random and long texts then go through both
 * LineProofOf and a plain, slower walk, and the two must give the same hashes in the same order.
 * The slow walk repeats the limit on differing lines as its own expression, so a change of that
 * limit in the code under test has to be made here too.
 */
#include "lists/line_proof.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "lists/fingerprint.h"

namespace taly {
namespace {

// Differs from kAfter in one digit of the FOO line, so the proof between them is a single hash,
// that of the FOO line with [  5].
const std::string kBefore = "FOO.ZIP  [  3] Foo\r\nBAR.ZIP  [  1] Bar\r\nBAZ.ZIP  [  5] Baz\r\n";
const std::string kAfter = "FOO.ZIP  [  5] Foo\r\nBAR.ZIP  [  1] Bar\r\nBAZ.ZIP  [  5] Baz\r\n";

TEST(LineProof, StandsInTheNewTextWhateverIsEditedAroundTheChangedLines) {
  const std::vector<std::uint64_t> proof = LineProofOf(kBefore, kAfter);
  ASSERT_EQ(proof.size(), 1u);
  struct Case {
    const char* what;
    std::string text;
    bool stands;
  };
  // Line ends are not part of the hash, so the text turned to LF still matches.
  const Case cases[] = {
      {"the new text", kAfter, true},
      {"the old text", kBefore, false},
      {"a line added at the top", "NEW.ZIP  New\r\n" + kAfter, true},
      {"a line added at the end, no line end", kAfter + "NEW.ZIP  New", true},
      {"the old text with lines added", "NEW.ZIP  New\r\n" + kBefore + "END.ZIP  End\r\n", false},
      {"another entry's description", "FOO.ZIP  [  5] Foo\r\nBAR.ZIP  [  1] Bar!\r\nBAZ.ZIP  [  5] Baz\r\n", true},
      {"another entry removed", "FOO.ZIP  [  5] Foo\r\nBAZ.ZIP  [  5] Baz\r\n", true},
      {"the changed entry removed", "BAR.ZIP  [  1] Bar\r\nBAZ.ZIP  [  5] Baz\r\n", false},
      {"line ends turned to LF", "FOO.ZIP  [  5] Foo\nBAR.ZIP  [  1] Bar\n", true},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ProofStands(proof, c.text), c.stands) << c.what;
}

TEST(LineProof, KeepsOnlyLinesTheOldTextLacksAndAtMostAFew) {
  // A changed line that stands elsewhere in the old text proves nothing.
  EXPECT_TRUE(LineProofOf("A 1\nA 2\n", "A 2\nA 2\n").empty());
  EXPECT_TRUE(LineProofOf(kBefore, kBefore).empty());
  EXPECT_TRUE(LineProofOf("A 1\n", "A 1\n\n").empty()) << "an empty line proves nothing";
  std::string before, after;
  // All hundred lines differ. The search stops at 32 of them and keeps the first eight that
  // qualify, F0 to F7, which makes F7 the last line able to prove anything.
  for (int i = 0; i < 100; ++i) {
    before += "F" + std::to_string(i) + " 1\n";
    after += "F" + std::to_string(i) + " 2\n";
  }
  const std::vector<std::uint64_t> proof = LineProofOf(before, after);
  EXPECT_EQ(proof.size(), kMostProofLines);
  EXPECT_TRUE(ProofStands(proof, "F7 2\n"));
  EXPECT_FALSE(ProofStands(proof, "F99 2\n")) << "only the first lines are kept";
  EXPECT_FALSE(ProofStands({}, after));
}

// The proof as first written: a walk of both texts line by line, each
// differing line searched for in the whole old text. The proof that passes
// over equal stretches whole must give the same hashes on every pair of texts.
std::vector<std::uint64_t> ProofLineByLine(std::string_view before, std::string_view after) {
  // A text that ends in a line feed yields no empty line after it, because pos then equals the
  // size.
  auto next = [](std::string_view text, std::size_t& pos, std::string_view& line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  };
  auto holds = [](std::string_view text, std::string_view line) {
    // A match counts only as a whole line: "A 1" inside " A 1" is passed over because a space
    // stands before it. The search goes on one byte further, not behind the match, so overlapping
    // matches are tried as well.
    for (std::size_t at = text.find(line); at != std::string_view::npos; at = text.find(line, at + 1)) {
      std::size_t end = at + line.size();
      bool starts = at == 0 || text[at - 1] == '\n';
      while (end < text.size() && text[end] == '\r') ++end;
      if (starts && (end == text.size() || text[end] == '\n')) return true;
    }
    return false;
  };
  std::vector<std::uint64_t> proof;
  std::size_t oldPos = 0, nowPos = 0;
  std::string_view oldLine, line;
  // Both limits are tested before next, so no line is consumed once either is reached.
  for (std::size_t candidates = 0; proof.size() < kMostProofLines && candidates < 4 * kMostProofLines &&
                                   next(after, nowPos, line);) {
    // The old text moves on one line each turn, whether or not the lines agree. Once it has run
    // out, oldLine keeps a stale value, so hasOld must be asked first.
    bool hasOld = next(before, oldPos, oldLine);
    if (hasOld && oldLine == line) continue;
    // Counted before the skip below: empty lines and lines found elsewhere use up the limit of 32
    // too.
    ++candidates;
    if (line.empty() || holds(before, line)) continue;
    std::uint64_t hash = Fnv1a64(line);
    if (std::find(proof.begin(), proof.end(), hash) == proof.end()) proof.push_back(hash);
  }
  return proof;
}

TEST(LineProof, GivesTheHashesOfTheLineByLineWalkOnRandomTexts) {
  // Lines of 70 and 134 bytes: lengths that a filter modulo 64 takes for one.
  const std::string pieces[] = {"A 1", "A 2",  "B 1", "", "A 1\r", "B 1\r\r", "C", "A", " A 1", std::string(70, 'x'),
                                std::string(134, 'x')};
  const std::size_t kPieces = sizeof pieces / sizeof pieces[0];
  const char* const ends[] = {"\n", "\r\n", "\n", "\r\r\n"};
  // The fixed seed lets a failing round be repeated.
  std::mt19937 random(23);
  auto text = [&](std::size_t lines) {
    std::string t;
    for (std::size_t i = 0; i < lines; ++i) t += pieces[random() % kPieces] + ends[random() % 4];
    if (random() % 4 == 0) t += pieces[random() % kPieces];
    return t;
  };
  // Counts the rounds with a proof, so that the test cannot pass merely because both walks found
  // nothing.
  int differing = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string before = text(random() % 40);
    std::string after = before;
    // Some lines of the old text changed, added or removed, or a wholly new text.
    if (round % 5 == 0) {
      after = text(random() % 40);
    } else {
      for (int edits = random() % 6; edits > 0; --edits) {
        // The check for an empty text avoids a remainder by zero.
        std::size_t at = after.empty() ? 0 : random() % after.size();
        std::size_t lineStart = after.rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        // The inserted text may lack a final line feed; its last piece then runs into the line
        // that stood here.
        after.insert(lineStart, text(1 + random() % 2));
        // Takes one to four bytes off the front of what was just inserted, possibly a line feed
        // with them, so lines are also cut and joined.
        if (random() % 3 == 0 && lineStart < after.size()) after.erase(lineStart, 1 + random() % 4);
      }
    }
    std::vector<std::uint64_t> expected = ProofLineByLine(before, after);
    differing += !expected.empty();
    EXPECT_EQ(LineProofOf(before, after), expected) << "before:\n" << before << "\nafter:\n" << after;
  }
  EXPECT_GT(differing, 1000);
  // Long texts alike for many kilobytes between their changes, a raised line
  // that stands elsewhere in the old text among them.
  for (int every : {97, 1500, 1999}) {
    std::string longBefore, longAfter;
    for (int i = 0; i < 2000; ++i) {
      longBefore += "F" + std::to_string(i) + (i == 1 ? " [  2]" : " [  1]") + " a description\r\n";
      longAfter += "F" + std::to_string(i) + (i % every == 5 ? " [  2]" : " [  1]") + " a description\r\n";
    }
    // The old text has this very line as its second, so it must stay out of the proof, while F1
    // with [  1] is new and goes in.
    longAfter += "F1 [  2] a description\r\n";
    SCOPED_TRACE(every);
    EXPECT_EQ(LineProofOf(longBefore, longAfter), ProofLineByLine(longBefore, longAfter));
    EXPECT_FALSE(LineProofOf(longBefore, longAfter).empty());
  }
}

}  // namespace
}  // namespace taly
