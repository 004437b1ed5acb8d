// A spliced text's pieces and fingerprints against the text made whole, over
// random texts cut at random places.
#include "lists/spliced_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lists/line_proof.h"

namespace taly {
namespace {

// Edits of base at random places, some empty, some that insert only, ordered and apart.
std::vector<TextEdit> RandomEdits(const std::string& base, std::mt19937& random) {
  std::vector<TextEdit> edits;
  std::size_t from = 0;
  for (int n = random() % 6; n > 0 && from <= base.size(); --n) {
    std::size_t at = from + random() % (base.size() - from + 1);
    std::size_t length = random() % 3 == 0 ? 0 : random() % (base.size() - at + 1) % 20;
    std::string bytes(random() % 4 == 0 ? 0 : random() % 30, static_cast<char>('a' + random() % 26));
    edits.push_back(TextEdit{.at = at, .length = length, .bytes = bytes});
    from = at + length + random() % 2;
  }
  return edits;
}

TEST(SplicedText, PiecesAndFingerprintsAreThoseOfTheJoinedText) {
  std::mt19937 random(7);
  int edited = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string base;
    for (std::size_t n = random() % 90; n > 0; --n) base += static_cast<char>(random() % 256);
    std::vector<TextEdit> edits = RandomEdits(base, random);
    std::string joined = Spliced(base, edits);
    edited += !edits.empty();
    SplicedText text(base, edits);
    std::string pieces;
    text.ForEachPiece([&](std::string_view piece) {
      EXPECT_FALSE(piece.empty());
      pieces.append(piece);
    });
    ASSERT_EQ(pieces, joined) << "round " << round;
    EXPECT_EQ(text.Size(), joined.size());
    EXPECT_EQ(text.Joined(), joined);
    Fingerprint ofBase, ofText;
    FingerprintsOf(text, ofBase, ofText);
    EXPECT_EQ(ofBase, FingerprintOf(base)) << "round " << round;
    EXPECT_EQ(ofText, FingerprintOf(joined)) << "round " << round;
  }
  EXPECT_GT(edited, 3000);
  // Long pieces, each word hashed side by side with the base's.
  std::string base(100000, 'x');
  for (std::size_t i = 0; i < base.size(); i += 7) base[i] = static_cast<char>(i % 251);
  SplicedText text(base, {{.at = 5, .length = 3, .bytes = "12345"}, {.at = 70001, .length = 0, .bytes = "z"}});
  Fingerprint ofBase, ofText;
  FingerprintsOf(text, ofBase, ofText);
  EXPECT_EQ(ofBase, FingerprintOf(base));
  EXPECT_EQ(ofText, FingerprintOf(text.Joined()));
}

// A text keeps the bytes it was made from while its edits weigh little
// beside them; one edited on most of its lines is made whole.
TEST(SplicedText, IsMadeWholeOnlyWhenItsEditsWeighMoreThanAQuarterOfItsBase) {
  std::string base;
  for (int i = 0; i < 100; ++i) base += "FILE" + std::to_string(1000 + i) + ".ZIP  [  1] a description\r\n";
  std::vector<TextEdit> few{{.at = 15, .length = 1, .bytes = "2"}};
  std::vector<TextEdit> many;
  for (std::size_t at = 15; at < base.size(); at += 36) many.push_back({.at = at, .length = 1, .bytes = "2"});
  for (const std::vector<TextEdit>* edits : {&few, &many}) {
    SplicedText text(base, *edits);
    std::string joined = text.Joined();
    EXPECT_TRUE(text.KeepsItsOrigin());
    text.MakeWholeWhenEditsWeigh();
    EXPECT_EQ(text.KeepsItsOrigin(), edits == &few);
    EXPECT_EQ(text.Base(), edits == &few ? base : joined);
    EXPECT_EQ(text.Joined(), joined);
  }
  EXPECT_FALSE(SplicedText(base).KeepsItsOrigin());
}

// Made whole where its base stands or in new room, the text is the same:
// edits that keep or grow what they replace, at the start, the end and side
// by side, with the base's room just enough, more than enough and too small,
// and edits that shorten (never spliced in place).
TEST(SplicedText, MadeWholeInItsBaseOrInNewRoomItIsTheJoinedText) {
  std::mt19937 random(11);
  int inPlace = 0, newRoom = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string base;
    for (std::size_t n = 30 + random() % 60; n > 0; --n) base += static_cast<char>('A' + random() % 26);
    std::vector<TextEdit> edits;
    bool shortens = random() % 4 == 0;  // some edit may then take less room than it replaces
    for (std::size_t at = random() % 3; at < base.size(); at += 1 + random() % 6) {
      std::size_t length = std::min<std::size_t>(random() % 3, base.size() - at);
      std::size_t size = shortens && random() % 3 == 0 ? length - (length > 0)
                                                       : length + (random() % 8 == 0 ? 1 + random() % 2 : 0);
      edits.push_back(TextEdit{.at = at, .length = length, .bytes = std::string(size, '0' + random() % 10)});
      at += length;
    }
    if (edits.empty()) continue;
    std::string joined = Spliced(base, edits);
    std::string read;  // with the room of a list as read, and a few bytes more or none
    read.reserve(base.size() + (random() % 3 == 0 ? 0 : random() % 8));
    read = base;
    const char* room = read.data();
    SplicedText text(std::move(read), edits);
    text.MakeWholeWhenEditsWeigh();
    ASSERT_EQ(text.Base(), joined) << "round " << round;
    EXPECT_FALSE(text.KeepsItsOrigin());
    EXPECT_TRUE(text.Edits().empty());
    EXPECT_EQ(text.Size(), joined.size());
    (text.Base().data() == room ? inPlace : newRoom)++;
  }
  EXPECT_GT(inPlace, 500);
  EXPECT_GT(newRoom, 500);
}

TEST(SplicedText, TakingTheBaseLeavesItEmpty) {
  SplicedText text("abcdef", {{.at = 1, .length = 2, .bytes = "XYZ"}});
  EXPECT_EQ(text.Joined(), "aXYZdef");
  EXPECT_EQ(text.TakeBase(), "abcdef");
  EXPECT_EQ(text.Size(), 0u);
  EXPECT_EQ(text.Joined(), "");
}

// The proof found from the edited lines, with the fingerprints, is the one of
// the two texts whole: lines of lists with CRs inside and at their end, edits
// within a line, at its start or end, several in one line, a raised line that
// stands elsewhere in the base, and edits that add or take line feeds (the
// texts are then compared whole).
TEST(SplicedText, LineProofIsThatOfTheJoinedText) {
  const std::string lines[] = {"A 1",          "B 1", "", "A 1\r", "C [  2] x", "A\rB", "F.ZIP [ 1] d",
                               std::string(70, 'x'), "\x8a\xff\x0b 2"};
  const char* const ends[] = {"\n", "\r\n", "\r\r\n"};
  std::mt19937 random(31);
  int proven = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string base;
    for (std::size_t n = random() % 30; n > 0; --n) base += lines[random() % 9] + ends[random() % 3];
    if (random() % 3 == 0) base += lines[random() % 9] + (random() % 2 ? "\x1a" : "");
    std::vector<TextEdit> edits;
    std::size_t from = 0;
    for (int n = random() % 12; n > 0 && from <= base.size(); --n) {
      std::size_t at = from + random() % (base.size() - from + 1);
      std::size_t lineFeed = base.find('\n', at);
      std::size_t room = (lineFeed == std::string::npos ? base.size() : lineFeed) - at;
      std::size_t length = random() % 5 == 0 ? room : random() % (room + 1) % 6;
      if (random() % 40 == 0) length = std::min(base.size() - at, length + 3);  // may take a line feed
      std::string bytes = random() % 5 == 0 ? lines[random() % 9] : std::string(random() % 3, '7');
      if (random() % 40 == 0) bytes += "\n";
      edits.push_back(TextEdit{.at = at, .length = length, .bytes = bytes});
      from = at + length + random() % 3;
    }
    SplicedText text(base, edits);
    std::vector<std::uint64_t> expected = LineProofOf(base, text.Joined());
    proven += !expected.empty();
    Fingerprint ofBase, ofText;
    std::vector<std::uint64_t> proof;
    FingerprintsAndLineProofOf(text, ofBase, ofText, proof);
    ASSERT_EQ(proof, expected) << "round " << round << "\nbase:\n" << base << "\ntext:\n" << text.Joined();
    EXPECT_EQ(ofBase, FingerprintOf(base));
    EXPECT_EQ(ofText, FingerprintOf(text.Joined()));
  }
  EXPECT_GT(proven, 1500);
  // A raised line that the base holds as its last line, with no line end.
  const std::string base = std::string(40, 'x') + "\r\nA 1\r\n" + std::string(30, 'y') + "\r\nC 2";
  SplicedText text(base, {{.at = 42, .length = 3, .bytes = "C 2"}});
  Fingerprint ofBase, ofText;
  std::vector<std::uint64_t> proof{1};
  FingerprintsAndLineProofOf(text, ofBase, ofText, proof);
  EXPECT_EQ(proof, LineProofOf(base, text.Joined()));
  EXPECT_TRUE(proof.empty());
}

}  // namespace
}  // namespace taly
