// Loading farea.dat/farea.idx and the ASCII area file into the area table or list.
#include "areas/area_database.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fixtures/maximus_files.h"
#include "lists/text_format.h"
#include "platform/errors.h"
#include "support/read_faults.h"
#include "support/test_files.h"

namespace taly {
namespace {

using testing::AsciiAreaBuilder;
using testing::FareaAreaRecord;
using testing::FareaBuilder;

// "download|list|name|type" of every area in the list, in order.
std::vector<std::string> Describe(const StringList& list) {
  // An absent extra shows as "?", which keeps it apart from one that is present but empty, as in
  // "c:\files\dated\||Dated|D".
  std::vector<std::string> out;
  for (ListItem item : list) {
    out.push_back(std::string(item.text) + "|" + std::string(item.extra1.value_or("?")) + "|" +
                  std::string(item.extra2.value_or("?")) + "|" + std::string(item.extra3.value_or("?")));
  }
  return out;
}

// Overwrites two bytes in place, low byte first, so 200 becomes C8 00. Both offset and offset + 1
// must lie inside bytes.
void PutU16(std::string& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

// The paths given to LoadAreas are DOS paths on drive C, while the writers put the same files
// under dir_ on the host. WriteFarea writes farea.dat and its index together; WriteDat replaces
// farea.dat alone and leaves the index of an earlier WriteFarea in place.
class AreaDatabaseTest : public ::testing::Test {
 protected:
  const std::string farea = "c:\\max\\farea.dat";
  const std::string ascii = "c:\\max\\areas.txt";

  void WriteFarea(const FareaBuilder& builder) { builder.WriteFiles(dir_ / "max/farea.dat"); }
  void WriteDat(const std::string& bytes) { testing::WriteHostFile(dir_ / "max/farea.dat", bytes); }
  void WriteAscii(const std::string& text) { testing::WriteHostFile(dir_ / "max/areas.txt", text); }

  testing::TempDriveC dir_;
  AreaDatabase db_;
};

TEST_F(AreaDatabaseTest, NothingConfiguredGivesAnEmptyTable) {
  EXPECT_EQ(db_.LoadAreas(std::nullopt, std::nullopt, false), kAreasLoaded);
  EXPECT_FALSE(db_.FindArea(""));
  EXPECT_FALSE(db_.FindArea("c:\\files\\"));
  EXPECT_TRUE(db_.AreaIndexImage().empty());
}

// Attributes 0x0040 and 0x0041 give a Datelist area, but 0x0050 does not, although it has the same
// 0x0040 bit. The bits 0x1000, 0x2000, 0x4000 and 0x8000 each hide an area, and 0x4040 shows that
// hiding goes before the list type.
TEST_F(AreaDatabaseTest, FareaAttributesDecideLoadingAndListType) {
  FareaBuilder builder;
  builder.AddArea("Plain", "C:\\Files\\Plain\\", "C:\\Lists\\PLAIN.BBS", 0x0000)
      .AddArea("Dated", "c:\\files\\dated\\", "", 0x0040)
      .AddArea("DatedToo", "c:\\files\\dated2\\", "", 0x0041)
      .AddArea("NotDated", "c:\\files\\other\\", "", 0x0050)
      .AddArea("Hidden1", "c:\\files\\h1\\", "", 0x1000)
      .AddArea("Hidden2", "c:\\files\\h2\\", "", 0x2000)
      .AddArea("Hidden4", "c:\\files\\h4\\", "", 0x4040)
      .AddArea("Hidden8", "c:\\files\\h8\\", "", 0x8000)
      .AddArea(FareaAreaRecord{"NoSlash", "c:\\files\\noslash", "", 0, 2});
  WriteFarea(builder);

  ASSERT_EQ(db_.LoadAreas(farea, std::nullopt, true), kAreasLoaded);
  EXPECT_EQ(Describe(db_.AreaList()), (std::vector<std::string>{
                                          "c:\\files\\plain\\|c:\\lists\\plain.bbs|Plain|A",
                                          "c:\\files\\dated\\||Dated|D",
                                          "c:\\files\\dated2\\||DatedToo|D",
                                          "c:\\files\\other\\||NotDated|A",
                                          "c:\\files\\noslash||NoSlash|A",
                                      }));
  EXPECT_EQ(db_.AreaIndexImage(), builder.IdxBytes());
  // All nine records count as starts here, though only five areas were listed. One byte past a
  // start must not count.
  for (std::size_t i = 0; i < builder.AreaCount(); ++i) EXPECT_TRUE(db_.IsAreaRecordStart(builder.RecordOffset(i)));
  EXPECT_FALSE(db_.IsAreaRecordStart(builder.RecordOffset(1) + 1));

  // The table form holds the same areas; farea.dat directories get no backslash.
  ASSERT_EQ(db_.LoadAreas(farea, std::nullopt, false), kAreasLoaded);
  // The reload freed the list, and the table form does not fill it again.
  EXPECT_TRUE(db_.AreaList().empty());
  std::optional<AreaView> dated = db_.FindArea("c:\\files\\dated\\");
  ASSERT_TRUE(dated);
  EXPECT_EQ(dated->AreaName, "Dated");
  EXPECT_EQ(dated->ListType, "D");
  EXPECT_FALSE(db_.FindArea("c:\\files\\h8\\"));
  // The directory was stored as "c:\files\noslash", so asking for it with a backslash misses. The
  // upper case lookup below misses because the stored text is lower case.
  EXPECT_FALSE(db_.FindArea("c:\\files\\noslash\\"));
  EXPECT_FALSE(db_.FindArea("C:\\FILES\\DATED\\"));
}

// The ASCII file's "c:\files" and "c:\own" come out with a closing backslash, unlike directories
// from farea.dat, and so meet the same keys as the others. The table finds just the first area of
// a directory; the list shows all five in load order.
TEST_F(AreaDatabaseTest, FirstLoadedAreaWinsAndFareaComesBeforeTheAsciiFile) {
  WriteFarea(FareaBuilder().AddArea("FromDat", "c:\\files\\", "c:\\lists\\dat.bbs").AddArea("Later", "c:\\files\\"));
  WriteAscii(AsciiAreaBuilder().Add("FromTxt", "c:\\files").Add("Own", "c:\\own\\").Add("Own2", "c:\\own").Text());

  ASSERT_EQ(db_.LoadAreas(farea, ascii, false), kAreasLoaded);
  EXPECT_EQ(db_.FindArea("c:\\files\\")->AreaName, "FromDat");
  EXPECT_EQ(db_.FindArea("c:\\files\\")->FilesBbsPath, "c:\\lists\\dat.bbs");
  EXPECT_EQ(db_.FindArea("c:\\own\\")->AreaName, "Own");

  ASSERT_EQ(db_.LoadAreas(farea, ascii, true), kAreasLoaded);
  EXPECT_EQ(Describe(db_.AreaList()), (std::vector<std::string>{
                                          "c:\\files\\|c:\\lists\\dat.bbs|FromDat|A",
                                          "c:\\files\\||Later|A",
                                          "c:\\files\\||FromTxt|A",
                                          "c:\\own\\||Own|A",
                                          "c:\\own\\||Own2|A",
                                      }));
}

// The list form is used so that the areas a failed load leaves behind can be counted.
TEST_F(AreaDatabaseTest, ResultCodesOfTheSources) {
  const std::string good = FareaBuilder().AddArea("A", "c:\\a\\").DatBytes();
  struct Case {
    const char* what;
    std::optional<std::string> dat;  // nothing: no farea.dat on disk
    bool idx;
    std::optional<std::string> asciiText;
    bool useFarea;
    bool useAscii;
    int result;
    // Areas left in the list after the load, failed or not.
    std::size_t areas;
  };
  // The counts follow the order of loading. With the index missing, the one area of farea.dat is
  // already in. With the syntax error, that area and "b" from the line before the bad one make 2.
  // With the bad signature the load ends before the ASCII file, so its "b" is not added.
  const Case cases[] = {
      {"farea missing", std::nullopt, true, std::nullopt, true, false, kAreasFareaUnopenable, 0},
      {"idx missing after the areas", good, false, std::nullopt, true, false, kAreasFareaUnopenable, 1},
      {"bad signature", "\x3a\x95\x01\x1b" + good.substr(4), true, "b c:\\b\r\n", true, true, kAreasBadSignature, 0},
      {"shorter than the signature", std::string("\x3a\x95\x01"), true, std::nullopt, true, false,
       kAreasBadSignature, 0},
      {"signature only", good.substr(0, 4), true, std::nullopt, true, false, kAreasLoaded, 0},
      {"ascii missing", good, true, std::nullopt, true, true, kAreasAsciiUnopenable, 1},
      {"ascii syntax", good, true, "b c:\\b\r\nc\r\n", true, true, kAreasAsciiSyntax, 2},
      {"ascii alone", std::nullopt, false, "b c:\\b\r\n", false, true, kAreasLoaded, 1},
  };
  for (const Case& c : cases) {
    // A new drive for each case, so that a file written for one case cannot stand in for one the
    // next case leaves out.
    testing::TempDriveC dir;
    if (c.dat) testing::WriteHostFile(dir / "max/farea.dat", *c.dat);
    // Zero bytes are enough here, because LoadAreas keeps the index as it is and does not look
    // inside it.
    if (c.idx) testing::WriteHostFile(dir / "max/farea.idx", std::string(24, '\0'));
    if (c.asciiText) testing::WriteHostFile(dir / "max/areas.txt", *c.asciiText);
    AreaDatabase db;
    EXPECT_EQ(db.LoadAreas(c.useFarea ? std::optional(farea) : std::nullopt,
                           c.useAscii ? std::optional(ascii) : std::nullopt, true),
              c.result)
        << c.what;
    EXPECT_EQ(db.AreaList().size(), c.areas) << c.what;
  }
}

// The new ending is lower case whatever the case of the path, and a path of two characters is
// replaced whole.
TEST_F(AreaDatabaseTest, IndexPathReplacesTheLastThreeCharacters) {
  EXPECT_EQ(AreaIndexPath("c:\\max\\farea.dat"), "c:\\max\\farea.idx");
  EXPECT_EQ(AreaIndexPath("c:\\max\\AREAS.DAT"), "c:\\max\\AREAS.idx");
  EXPECT_EQ(AreaIndexPath("ab"), "idx");
}

// Each case breaks one place in an otherwise good file. Damage in record Two leaves the area One
// loaded, so the count is 1; damage in the first record leaves 0.
TEST_F(AreaDatabaseTest, DamagedRecordsStopTheLoadWithADescription) {
  FareaBuilder builder;
  builder.AddArea("One", "c:\\one\\").AddArea("Two", "c:\\two\\", "c:\\l\\two.bbs").AddArea("Hidden", "c:\\h\\", "",
                                                                                              0x8000);
  WriteFarea(builder);
  const std::string image = builder.DatBytes();
  const std::size_t two = builder.RecordOffset(1);
  const std::size_t hidden = builder.RecordOffset(2);
  // Works on a fresh copy of the image each time, so the cases do not add up. The offsets used are
  // relative to a record's start: 2 for the entries, 4 for the heap length, 10 for the name and 12
  // for the download directory.
  auto patched = [&](std::size_t at, std::uint16_t value) {
    std::string bytes = image;
    PutU16(bytes, at, value);
    return bytes;
  };
  std::string noNul = image;
  noNul[hidden - 1] = 'x';  // the last byte of record Two's heap: its list path's NUL
  struct Case {
    const char* what;
    std::string bytes;
    int result;
    std::size_t areas;
    const char* damage;
  };
  const Case cases[] = {
      {"name outside the heap", patched(two + 10, 200), kAreasFareaDamaged, 1,
       "record at offset %zu: the area name at heap offset 200 lies outside"},
      {"download directory outside", patched(two + 12, 0xFFFF), kAreasFareaDamaged, 1,
       "record at offset %zu: the download directory at heap offset 65535"},
      {"list path without its NUL", noNul, kAreasFareaDamaged, 1,
       "record at offset %zu: the FILES.BBS path at heap offset"},
      {"heap longer than the file", patched(two + 4, 0x7000), kAreasFareaDamaged, 1,
       "the record at offset %zu is cut short by the end of the file"},
      {"entries past the end", patched(two + 2, 0x7000), kAreasFareaDamaged, 1,
       "the record at offset %zu is cut short by the end of the file"},
      {"first L below 64", patched(4, 10), kAreasFareaDamaged, 0, "the first record's fixed part is 10 bytes"},
      {"bad strings of a hidden area are not read", patched(hidden + 12, 0xFFFF), kAreasLoaded, 2, ""},
  };
  for (const Case& c : cases) {
    // Only farea.dat is replaced. The index from WriteFarea stays, so the case that expects
    // kAreasLoaded can get past LoadAreaIndex.
    WriteDat(c.bytes);
    EXPECT_EQ(db_.LoadAreas(farea, std::nullopt, true), c.result) << c.what;
    EXPECT_EQ(db_.AreaList().size(), c.areas) << c.what;
    // The same database serves all cases, so an empty description also shows that the text of the
    // damaged load before it was cleared.
    if (*c.damage == '\0') {
      EXPECT_EQ(db_.DamageDescription(), "") << c.what;
    } else {
      // rfind from position 0 can match only at the start, so the expected text is a prefix and
      // the message may go on after it.
      EXPECT_EQ(db_.DamageDescription().rfind(Format(c.damage, two), 0), 0u) << c.what << ": " << db_.DamageDescription();
    }
  }
}

TEST_F(AreaDatabaseTest, EveryTruncationOfFareaLoadsCleanly) {
  FareaBuilder builder(72);
  builder.AddArea(FareaAreaRecord{"One", "c:\\one\\", "", 0, 1})
      .AddArea(FareaAreaRecord{"Two", "c:\\two\\", "c:\\l\\two.bbs", 0x0040, 0})
      .AddArea(FareaAreaRecord{"Three", "c:\\three\\", "", 0, 2});
  WriteFarea(builder);
  const std::string image = builder.DatBytes();
  // The lengths at which the file ends cleanly: after the signature, and after one, two and three
  // whole records.
  const std::vector<std::size_t> ends{4, builder.RecordOffset(1), builder.RecordOffset(2), image.size()};
  for (std::size_t n = 0; n <= image.size(); ++n) {
    WriteDat(image.substr(0, n));
    AreaLoadResult result = db_.LoadAreas(farea, std::nullopt, true);
    // Counts the whole records in the first n bytes. At n = RecordOffset(1) it is 1 and the load
    // succeeds with one area; one byte more still gives 1, but the cut second record makes the
    // load fail as damaged. Below 4 bytes it stays 0 and the signature check fails first.
    std::size_t whole = 0;
    while (whole + 1 < ends.size() && ends[whole + 1] <= n) ++whole;
    int expected = n < 4 ? kAreasBadSignature : (n == ends[whole] ? kAreasLoaded : kAreasFareaDamaged);
    ASSERT_EQ(result, expected) << n;
    ASSERT_EQ(db_.AreaList().size(), n < 4 ? 0 : whole) << n;
  }
}

// Each read of farea.dat and farea.idx fails in turn, with reads of a few bytes:
// the load fails as an unopenable farea.dat with the read's error, never as a
// damaged file or a short table; the last round reads both whole.
TEST_F(AreaDatabaseTest, FailingReadOfFareaOrItsIndexFailsTheLoad) {
  FareaBuilder builder;
  builder.AddArea("One", "c:\\one\\").AddArea("Two", "c:\\two\\", "c:\\l\\two.bbs").AddArea("Three", "c:\\three\\");
  WriteFarea(builder);
  // The loop has no bound of its own: it ends in the first round whose n is greater than the
  // number of reads a load makes, when the fault is not hit.
  for (int n = 1;; ++n) {
    testing::FailingRead fault(n, 7);
    AreaLoadResult result = db_.LoadAreas(farea, std::nullopt, true);
    if (!fault.Hit()) {
      ASSERT_EQ(result, kAreasLoaded);
      EXPECT_EQ(db_.AreaList().size(), 3u);
      EXPECT_EQ(db_.AreaIndexImage(), builder.IdxBytes());
      // Guards against a test that proves nothing: if the fault were not hit in an early round,
      // the loop would end at once with hardly a failure tried.
      EXPECT_GT(n, 10);  // several reads of each file failed
      break;
    }
    ASSERT_EQ(result, kAreasFareaUnopenable) << n;
    // The load must leave the read's error number in place for the caller to report.
    EXPECT_EQ(platform::LastErrorNumber(), EIO) << n;
    // Holds also when the failing read comes partway through farea.idx, since LoadAreaIndex clears
    // what was read.
    EXPECT_TRUE(db_.AreaIndexImage().empty()) << n;
  }
}

TEST_F(AreaDatabaseTest, EntriesCountAsListElementsUntilFreed) {
  WriteAscii(AsciiAreaBuilder().Add("a", "c:\\a").Add("b", "c:\\b").Text());
  WriteFarea(FareaBuilder().AddArea("c", "c:\\c\\"));
  // The count is compared with its value before the load, so elements held elsewhere do not
  // matter. The load adds 3: one area from farea.dat and two from the ASCII file.
  long before = ListElementCount();
  ASSERT_EQ(db_.LoadAreas(farea, ascii, false), kAreasLoaded);
  EXPECT_EQ(ListElementCount(), before + 3);
  db_.FreeAreas();
  EXPECT_EQ(ListElementCount(), before);
  EXPECT_FALSE(db_.FindArea("c:\\a\\"));
  EXPECT_TRUE(db_.AreaIndexImage().empty());
  // Offset 4, right after the signature, was the start of the first record while the areas were
  // loaded.
  EXPECT_FALSE(db_.IsAreaRecordStart(4));
  // Freeing a database that is already empty must do no harm.
  db_.FreeAreas();
}

}  // namespace
}  // namespace taly
