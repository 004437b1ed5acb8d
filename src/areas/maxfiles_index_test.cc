// maxfiles.idx: loading, exact and relaxed lookups, and damaged index and area files.
#include "areas/maxfiles_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/maximus_files.h"
#include "platform/errors.h"
#include "support/read_faults.h"
#include "support/test_files.h"

namespace taly {
namespace {

using testing::FareaBuilder;
using testing::MaxFilesBuilder;

// The outputs start with recognizable values, so a lookup that fails but still writes to one of
// them is noticed.
struct Lookup {
  bool found = false;
  std::string filesBbsPath = "preset";
  std::string statName = "preset";
  std::string extension = ".zip";
  std::string listType = "A";
};

// The constructor only writes the area files. Each test loads the areas and the index itself,
// because many of them damage or replace a file first.
class MaxFilesIndexTest : public ::testing::Test {
 protected:
  MaxFilesIndexTest() {
    // The order of adding gives the area numbers used in the index records: Upper is 0, Dated is 1
    // and Hidden is 2. Upper and Hidden have no list of their own, so theirs is files.bbs in the
    // download directory.
    areas_.AddArea("Upper", "C:\\Files\\One\\")
        .AddArea("Dated", "c:\\files\\two\\", "C:\\Lists\\Two.bbs", 0x0040)
        .AddArea("Hidden", "c:\\files\\hidden\\", "", 0x8000);
    areas_.WriteFiles(dir_ / "max/farea.dat");
    settings_.FArea = "c:\\max\\farea.dat";
    settings_.MaxFilesIdx = "c:\\max\\maxfiles.idx";
  }

  // May be called again within a test to take in a rewritten farea.idx.
  int LoadAreas() { return db_.LoadAreas(settings_.FArea, std::nullopt, false); }

  // Replaces both the file and the loaded index, so one test can go through many index images with
  // the same object.
  int LoadIndex(const std::string& bytes) {
    testing::WriteHostFile(dir_ / "max/maxfiles.idx", bytes);
    return index_.LoadMaxFilesIndex(*settings_.MaxFilesIdx);
  }

  Lookup Find(const std::string& name) const {
    Lookup r;
    r.found = index_.FindInMaxFilesIndex(name, db_, settings_, r.filesBbsPath, r.statName, r.extension, r.listType);
    return r;
  }

  // Joins the four outputs so that one comparison proves none of them was touched: preset, preset,
  // .zip and A.
  void ExpectNotFound(const Lookup& r, const std::string& what) const {
    EXPECT_FALSE(r.found) << what;
    EXPECT_EQ(r.filesBbsPath + r.statName + r.extension + r.listType, "presetpreset.zipA") << what;
  }

  testing::TempDriveC dir_;
  FareaBuilder areas_;
  Settings settings_;
  AreaDatabase db_;
  MaxFilesIndex index_;
};

TEST_F(MaxFilesIndexTest, LookupsTable) {
  ASSERT_EQ(LoadAreas(), kAreasLoaded);
  using Records = std::vector<std::pair<std::string, std::uint16_t>>;
  struct Case {
    const char* what;
    bool relaxed;
    Records records;
    std::string name;
    bool found;
    std::string filesBbsPath, statName, extension, listType;
  };
  // The number in each record chooses the area. In the first relaxed row, foo.zip meets FOO.ARJ
  // first, whose number 1 leads to Dated; hence the list Two.bbs, the type D and the name FOO.arj
  // in that directory. Rows with found set to false leave the expected strings empty, as they are
  // not compared.
  const Case cases[] = {
      {"exact", false, {{"FOO.ARJ", 1}, {"FOO.ZIP", 0}}, "foo.zip", true,
       "C:\\Files\\One\\files.bbs", "C:\\Files\\One\\FOO.ZIP", ".zip", "A"},
      {"exact ignores other extensions", false, {{"FOO.ARJ", 1}}, "foo.zip", false, "", "", "", ""},
      {"relaxed takes the indexed extension", true, {{"FOO.ARJ", 1}, {"FOO.ZIP", 0}}, "foo.zip", true,
       "C:\\Lists\\Two.bbs", "c:\\files\\two\\FOO.arj", ".arj", "D"},
      {"relaxed takes the first record, not the first name", true, {{"FOO.ZIP", 0}, {"FOO.ARJ", 1}}, "foo.lzh", true,
       "C:\\Files\\One\\files.bbs", "C:\\Files\\One\\FOO.zip", ".zip", "A"},
      {"relaxed record without extension", true, {{"FOO", 0}}, "Foo.Zip", true,
       "C:\\Files\\One\\files.bbs", "C:\\Files\\One\\FOO", "", "A"},
      {"relaxed compares the whole base", true, {{"FOOD.ZIP", 0}, {"FO.ZIP", 0}}, "foo.zip", false, "", "", "", ""},
      {"first of two records decides", false, {{"BAR.ZIP", 1}, {"BAR.ZIP", 0}}, "bar.zip", true,
       "C:\\Lists\\Two.bbs", "c:\\files\\two\\BAR.ZIP", ".zip", "D"},
      {"hidden areas are used", false, {{"HID.ZIP", 2}}, "hid.zip", true,
       "c:\\files\\hidden\\files.bbs", "c:\\files\\hidden\\HID.ZIP", ".zip", "A"},
      {"index names must be upper case", false, {{"foo.zip", 0}}, "foo.zip", false, "", "", "", ""},
      {"twelve characters fill the field", false, {{"ABCDEFGH.ZIP", 0}}, "abcdefgh.zip", true,
       "C:\\Files\\One\\files.bbs", "C:\\Files\\One\\ABCDEFGH.ZIP", ".zip", "A"},
      {"longer names are not cut to the field", false, {{"ABCDEFGH.ZIP", 0}}, "abcdefgh.zipx", false, "", "", "",
       ""},
      {"longer bases are not cut to the field", true, {{"ABCDEFGHIJKL", 0}}, "abcdefghijklm.zip", false, "", "",
       "", ""},
      {"area beyond farea.idx", false, {{"FOO.ZIP", 3}}, "foo.zip", false, "", "", "", ""},
      {"a damaged first match ends the scan", false, {{"FOO.ZIP", 0xFFFF}, {"FOO.ZIP", 0}}, "foo.zip", false, "",
       "", "", ""},
  };
  for (const Case& c : cases) {
    settings_.RelaxedIndexMatch = c.relaxed;
    MaxFilesBuilder builder;
    for (const auto& [name, area] : c.records) builder.Add(name, area);
    // Neighbouring cases often have equally many records, so this depends on the load discarding
    // the orders sorted for the previous case.
    ASSERT_EQ(LoadIndex(builder.Bytes()), kMaxFilesLoaded);
    Lookup r = Find(c.name);
    if (!c.found) {
      // A failed lookup is checked against the preset values, not against the row's strings.
      ExpectNotFound(r, c.what);
      continue;
    }
    EXPECT_TRUE(r.found) << c.what;
    EXPECT_EQ(r.filesBbsPath, c.filesBbsPath) << c.what;
    EXPECT_EQ(r.statName, c.statName) << c.what;
    EXPECT_EQ(r.extension, c.extension) << c.what;
    EXPECT_EQ(r.listType, c.listType) << c.what;
  }
}

TEST_F(MaxFilesIndexTest, EveryLengthOfTheIndexHoldsItsWholeRecords) {
  ASSERT_EQ(LoadAreas(), kAreasLoaded);
  const std::string bytes = MaxFilesBuilder().Add("A.ZIP", 0).Add("B.ZIP", 1).Add("C.ZIP", 2).Bytes();
  const char* names[] = {"a.zip", "b.zip", "c.zip"};
  // Starts at 0 because an empty file is a valid index that holds no records.
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    ASSERT_EQ(LoadIndex(bytes.substr(0, n)), kMaxFilesLoaded) << n;
    ASSERT_EQ(index_.RecordCount(), n / 16) << n;
    // Record k is complete only when the file reaches byte (k + 1) * 16. At 40 bytes A and B are
    // found, but C would need 48.
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(Find(names[k]).found, (k + 1) * 16 <= n) << n << " " << k;
  }
  EXPECT_EQ(LoadIndex(bytes.substr(0, 40)), kMaxFilesLoaded);
  EXPECT_EQ(index_.RecordCount(), 2u);
}

TEST_F(MaxFilesIndexTest, MissingIndexAndFreedIndex) {
  EXPECT_EQ(index_.LoadMaxFilesIndex("c:\\max\\none.idx"), kMaxFilesUnopenable);
  EXPECT_EQ(index_.RecordCount(), 0u);
  ASSERT_EQ(LoadAreas(), kAreasLoaded);
  ASSERT_EQ(LoadIndex(MaxFilesBuilder().Add("FOO.ZIP", 0).Bytes()), kMaxFilesLoaded);
  index_.FreeMaxFilesIndex();
  // A lookup after the release must simply find nothing, as it would in an empty index.
  ExpectNotFound(Find("foo.zip"), "freed");
  // A second release in a row has to be harmless.
  index_.FreeMaxFilesIndex();
}

// Each read of maxfiles.idx fails in turn, with reads of a few bytes: the index
// is unopenable with the read's error and holds no record; the last round reads
// it whole.
TEST_F(MaxFilesIndexTest, FailingReadLeavesNoIndex) {
  ASSERT_EQ(LoadAreas(), kAreasLoaded);
  testing::WriteHostFile(dir_ / "max/maxfiles.idx", MaxFilesBuilder().Add("A.ZIP", 0).Add("B.ZIP", 1).Bytes());
  // The loop has no upper bound: it ends in the first round where the load finishes before the nth
  // read is reached.
  for (int n = 1;; ++n) {
    testing::FailingRead fault(n, 5);
    MaxFilesLoadResult result = index_.LoadMaxFilesIndex(*settings_.MaxFilesIdx);
    if (!fault.Hit()) {
      ASSERT_EQ(result, kMaxFilesLoaded);
      EXPECT_EQ(index_.RecordCount(), 2u);
      // Guards the test itself: two records make 32 bytes, which take at least seven reads of 5
      // bytes, so an earlier clean round would mean that the reads were not split.
      EXPECT_GT(n, 5);
      break;
    }
    ASSERT_EQ(result, kMaxFilesUnopenable) << n;
    EXPECT_EQ(platform::LastErrorNumber(), EIO) << n;
    // Bytes that arrived before the failing read must not be kept as records.
    EXPECT_EQ(index_.RecordCount(), 0u) << n;
  }
  // The same object works again after all the failed loads. The injected fault ended with its loop
  // round, so it does not disturb the read of farea.dat here.
  EXPECT_TRUE(Find("b.zip").found);
}

TEST_F(MaxFilesIndexTest, IndexOffsetsThatDoNotAddressARecordAreNotFound) {
  ASSERT_EQ(LoadIndex(MaxFilesBuilder().Add("FOO.ZIP", 0).Bytes()), kMaxFilesLoaded);
  const std::string dat = areas_.DatBytes();
  // These are the only three offsets at which a lookup may succeed.
  const std::vector<std::uint32_t> starts{areas_.RecordOffset(0), areas_.RecordOffset(1), areas_.RecordOffset(2)};
  const char* dirs[] = {"C:\\Files\\One\\", "c:\\files\\two\\", "c:\\files\\hidden\\"};
  // Runs 8 bytes past the end of farea.dat, to cover offsets that point outside the file as well.
  for (std::uint32_t offset = 0; offset <= dat.size() + 8; ++offset) {
    std::string idx = areas_.IdxBytes();
    // Writes the offset into bytes 20 to 23 of area 0's index record, lowest byte first: 0x0104 is
    // stored as 04 01 00 00.
    for (int b = 0; b < 4; ++b) idx[20 + b] = static_cast<char>((offset >> (8 * b)) & 0xFF);
    testing::WriteHostFile(dir_ / "max/farea.idx", idx);
    // Lookups use the index image held in memory, so each changed farea.idx has to be loaded
    // again.
    ASSERT_EQ(LoadAreas(), kAreasLoaded);
    Lookup r = Find("foo.zip");
    auto start = std::find(starts.begin(), starts.end(), offset);
    ASSERT_EQ(r.found, start != starts.end()) << offset;
    if (r.found) {
      // The offset alone decides which area answers: with the second start in area 0's index
      // record, FOO.ZIP is placed in c:\files\two\.
      EXPECT_EQ(r.statName, std::string(dirs[start - starts.begin()]) + "FOO.ZIP") << offset;
    }
  }
  // Every offset in this image reads as 0xffffffff, far beyond the end of farea.dat.
  testing::WriteHostFile(dir_ / "max/farea.idx", std::string(1u << 16, '\xff'));
  ASSERT_EQ(LoadAreas(), kAreasLoaded);
  ExpectNotFound(Find("foo.zip"), "offset 0xffffffff");
}

TEST_F(MaxFilesIndexTest, RecordLookalikeInsideARecordIsNotARecord) {
  // A whole, valid-looking record hidden in the unread rest of a fixed part.
  const std::string fake = FareaBuilder(64).AddArea("Fake", "c:\\fake\\").DatBytes().substr(4);
  // The fixed part is made longer by the size of the fake, so the fake fits inside it after the
  // first 64 bytes.
  FareaBuilder real(static_cast<std::uint16_t>(64 + fake.size()));
  real.AddArea("Real", "c:\\real\\");
  std::string dat = real.DatBytes();
  dat.replace(real.RecordOffset(0) + 64, fake.size(), fake);
  std::string idx = real.IdxBytes();
  // Only the lowest byte of the offset is changed, which is enough while the offset stays below
  // 256.
  idx[20] = static_cast<char>(real.RecordOffset(0) + 64);
  testing::WriteHostFile(dir_ / "max/farea.dat", dat);
  testing::WriteHostFile(dir_ / "max/farea.idx", idx);
  ASSERT_EQ(LoadAreas(), kAreasLoaded);
  ASSERT_EQ(LoadIndex(MaxFilesBuilder().Add("FOO.ZIP", 0).Bytes()), kMaxFilesLoaded);
  // The bytes at this offset would pass as a record; it is refused because no record of the file
  // starts there.
  ExpectNotFound(Find("foo.zip"), "look-alike record");
}

TEST_F(MaxFilesIndexTest, EveryTruncationOfTheIndexImage) {
  ASSERT_EQ(LoadIndex(MaxFilesBuilder().Add("A.ZIP", 0).Add("B.ZIP", 1).Add("C.ZIP", 2).Bytes()), kMaxFilesLoaded);
  const std::string idx = areas_.IdxBytes();
  const char* names[] = {"a.zip", "b.zip", "c.zip"};
  for (std::size_t n = 0; n <= idx.size(); ++n) {
    testing::WriteHostFile(dir_ / "max/farea.idx", idx.substr(0, n));
    ASSERT_EQ(LoadAreas(), kAreasLoaded);
    // Here the index records are 24 bytes long: 47 bytes still hold only area 0, and area 1
    // appears at 48.
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(Find(names[k]).found, (k + 1) * 24 <= n) << n << " " << k;
  }
}

TEST_F(MaxFilesIndexTest, FareaDamagedOrGoneAtLookupTimeIsNotFound) {
  // The areas are loaded once, while the files are intact. The record starts therefore stay known
  // in memory, and the damage below is met only when a lookup reads farea.dat.
  ASSERT_EQ(LoadAreas(), kAreasLoaded);
  ASSERT_EQ(LoadIndex(MaxFilesBuilder().Add("TWO.ZIP", 1).Bytes()), kMaxFilesLoaded);
  const std::string dat = areas_.DatBytes();
  // The record of area 1 ends where that of area 2 begins, so a cut from there on does not affect
  // the lookup.
  const std::size_t twoEnds = areas_.RecordOffset(2);
  for (std::size_t n = 0; n <= dat.size(); ++n) {
    testing::WriteHostFile(dir_ / "max/farea.dat", dat.substr(0, n));
    ASSERT_EQ(Find("two.zip").found, n >= twoEnds) << n;
  }
  std::string badString = dat;
  badString[areas_.RecordOffset(1) + 12] = '\x7f';  // download directory offset far outside the heap
  testing::WriteHostFile(dir_ / "max/farea.dat", badString);
  ExpectNotFound(Find("two.zip"), "bad heap offset");

  ASSERT_TRUE(std::filesystem::remove(dir_ / "max/farea.dat"));
  ExpectNotFound(Find("two.zip"), "farea.dat gone");
  // Without a configured farea.dat the lookup gives up before reading any area record.
  settings_.FArea.reset();
  ExpectNotFound(Find("two.zip"), "FArea unset");
}

}  // namespace
}  // namespace taly
