// Records and heap strings of farea.dat, read with every bound checked.
#include "areas/farea_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/maximus_files.h"
#include "support/test_files.h"

namespace taly {
namespace {

using testing::FareaAreaRecord;
using testing::FareaBuilder;

// The fixed part is 100 bytes long, so 36 bytes beyond the 64 that are read have to be skipped in
// each record.
FareaBuilder ThreeAreas() {
  FareaBuilder builder(100);
  builder.AddArea(FareaAreaRecord{"One", "c:\\one\\", "", 0, 0})
      .AddArea(FareaAreaRecord{"Two", "c:\\two\\", "c:\\lists\\two.bbs", 0x0040, 3})
      .AddArea(FareaAreaRecord{"Three", "c:\\three\\", "", 0x8000, 1});
  return builder;
}

// last holds the step that ended the walk, so it is End or Damaged.
struct Walked {
  std::vector<std::uint64_t> offsets;
  std::vector<std::string> dirs;
  FareaWalker::Step last;
};

// A record with a bad string puts its damage text in dirs in place of the directory. Both lists
// therefore stay the same length, and a failed comparison shows the reason.
Walked Walk(const std::string& image) {
  Walked walked;
  FareaWalker walker(image);
  FareaRecord record;
  while ((walked.last = walker.Next(record)) == FareaWalker::Step::Record) {
    FareaStrings strings;
    std::string damage;
    walked.offsets.push_back(record.offset);
    walked.dirs.push_back(ReadAreaStrings(record.fixed, record.heap, strings, damage) ? std::string(strings.downloadDir)
                                                                                      : damage);
  }
  return walked;
}

// Overwrites two bytes in place, low byte first as the reader expects: 63 is stored as 3F 00. Both
// bytes must already exist in the string.
void PutU16(std::string& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

TEST(FareaWalker, SkipsEntriesAndSizesEveryFixedPartByTheFirstRecord) {
  FareaBuilder builder = ThreeAreas();
  std::string image = builder.DatBytes();
  const std::vector<std::uint64_t> offsets{builder.RecordOffset(0), builder.RecordOffset(1), builder.RecordOffset(2)};
  const std::vector<std::string> dirs{"c:\\one\\", "c:\\two\\", "c:\\three\\"};

  Walked walked = Walk(image);
  EXPECT_EQ(walked.last, FareaWalker::Step::End);
  EXPECT_EQ(walked.offsets, offsets);
  EXPECT_EQ(walked.dirs, dirs);

  // Only the first record's L counts; later records' L are not looked at.
  PutU16(image, offsets[1], 64);
  // If these lengths were used, 64 would place the second heap 36 bytes too early, and 0xFFFF
  // would ask for 65471 bytes to be skipped in the third record.
  PutU16(image, offsets[2], 0xFFFF);
  walked = Walk(image);
  EXPECT_EQ(walked.last, FareaWalker::Step::End);
  EXPECT_EQ(walked.offsets, offsets);
  EXPECT_EQ(walked.dirs, dirs);
}

TEST(FareaWalker, FirstFixedPartShorterThanTheReadPartIsDamage) {
  std::string image = ThreeAreas().DatBytes();
  // Offset 4 is the first record's L, right behind the signature; 63 is one below the smallest
  // length accepted.
  PutU16(image, 4, 63);
  FareaWalker walker(image);
  FareaRecord record;
  EXPECT_EQ(walker.Next(record), FareaWalker::Step::Damaged);
  EXPECT_NE(walker.Damage().find("63 bytes"), std::string::npos) << walker.Damage();
  // Damage is reported once; the walker has moved to the end of the image by then.
  EXPECT_EQ(walker.Next(record), FareaWalker::Step::End);
}

TEST(FareaHeap, StringsMustLieInsideTheHeapAndEndInIt) {
  // The explicit length keeps the embedded NULs and leaves out the literal's own final NUL, so
  // "ef" at offset 6 runs to the end of the heap unterminated.
  const std::string heap("ab\0cd\0ef", 8);
  struct Case {
    std::uint16_t offset;
    std::optional<std::string> text;
  };
  // Offset 2 is a NUL itself and gives an empty string; 8 is the first offset past the heap.
  const Case cases[] = {{0, "ab"}, {1, "b"}, {2, ""}, {3, "cd"}, {6, std::nullopt}, {8, std::nullopt},
                        {0xFFFF, std::nullopt}};
  for (const Case& c : cases) {
    std::optional<std::string_view> text = HeapString(heap, c.offset);
    EXPECT_EQ(text.has_value(), c.text.has_value()) << c.offset;
    if (text && c.text) {
      EXPECT_EQ(*text, *c.text) << c.offset;
    }
  }

  // The name offset stays 0 and reads "ab", and offset 3 reads "cd", so the check gets as far as
  // the FILES.BBS path and only that one fails.
  FareaFixedPart fixed;
  fixed.downloadOffset = 3;
  fixed.filesBbsOffset = 8;
  FareaStrings strings;
  std::string damage;
  EXPECT_FALSE(ReadAreaStrings(fixed, heap, strings, damage));
  EXPECT_EQ(damage, "the FILES.BBS path at heap offset 8 lies outside the 8-byte string heap");
  fixed.filesBbsOffset = 6;
  EXPECT_FALSE(ReadAreaStrings(fixed, heap, strings, damage));
  EXPECT_EQ(damage, "the FILES.BBS path at heap offset 6 has no terminating NUL");
}

TEST(FareaRecordAt, ReadsOnlyWholeRecordsAtTheirOwnLength) {
  testing::TempDir dir;
  FareaBuilder builder = ThreeAreas();
  std::string image = builder.DatBytes();
  // A lookup takes L from the record itself.
  PutU16(image, builder.RecordOffset(1), 72);
  std::string two = image.substr(builder.RecordOffset(1));
  // An L of 72 leaves 8 bytes after the 64 that are read, where the builder wrote 36. Removing 28
  // makes the record's layout agree with its own L, while the first record still says 100; a
  // lookup using the first record's length would miss the heap.
  two.erase(64, 28);
  image = image.substr(0, builder.RecordOffset(1)) + two;
  testing::WriteHostFile(dir / "farea.dat", image);

  FareaFixedPart fixed;
  std::string heap;
  ASSERT_TRUE(ReadFareaRecordAt(dir / "farea.dat", builder.RecordOffset(1), fixed, heap));
  FareaStrings strings;
  std::string damage;
  ASSERT_TRUE(ReadAreaStrings(fixed, heap, strings, damage)) << damage;
  EXPECT_EQ(strings.name, "Two");
  EXPECT_EQ(strings.filesBbs, "c:\\lists\\two.bbs");
  EXPECT_EQ(fixed.attribute, 0x0040);

  // Offsets 0 and 2 lie in the signature, the image size is just past the last byte, size - 63
  // leaves one byte too few for the part that is read, and 1 << 40 is far beyond the file.
  for (std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{2}, std::uint64_t{image.size()},
                               std::uint64_t{image.size() - 63}, std::uint64_t{1} << 40}) {
    EXPECT_FALSE(ReadFareaRecordAt(dir / "farea.dat", offset, fixed, heap)) << offset;
  }
  EXPECT_FALSE(ReadFareaRecordAt(dir / "missing.dat", builder.RecordOffset(0), fixed, heap));
}

}  // namespace
}  // namespace taly
