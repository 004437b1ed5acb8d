#include "lists/line_proof.h"

#include <gtest/gtest.h>

#include <string>

namespace taly {
namespace {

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

}  // namespace
}  // namespace taly
