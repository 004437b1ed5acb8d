// The DOS text view of a list: how its bytes split into lines with their own line
// ends and a tail, and the backup name a list gets.
#include "counters/list_text.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "counters/counter_test_support.h"

namespace taly {
namespace {

using namespace counter_testing;
using Piece = std::pair<std::string, std::string>;  // content, line end

// Copies each line's content and end into strings, so the result does not depend on the viewed
// bytes, which may be a temporary.
std::vector<Piece> LinesOf(std::string_view bytes) {
  ListLineReader reader(bytes);
  std::vector<Piece> lines;
  for (ListLine line; reader.Next(line);) lines.emplace_back(line.content, line.end);
  return lines;
}

// A CR inside a line stays content, while the whole run of CRs right before the LF belongs to the
// line end: "mid\rdle\r\r\n" gives "mid\rdle" and "\r\r\n". A line cut off by 0x1A has an empty
// end.
TEST(ListLineReader, SplitsAtLineFeedsKeepingEachLineEndUpToTheEndOfFileMark) {
  struct Case {
    std::string bytes;
    std::vector<Piece> lines;
    std::string tail;
  } cases[] = {
      {"", {}, ""},
      {"a\r\nb\r\n", {{"a", "\r\n"}, {"b", "\r\n"}}, ""},
      {"a\r\n\r\nlast", {{"a", "\r\n"}, {"", "\r\n"}, {"last", ""}}, ""},
      {"mid\rdle\r\r\n", {{"mid\rdle", "\r\r\n"}}, ""},
      {"a\r\nb\x1a" "after\r\n", {{"a", "\r\n"}, {"b", ""}}, "\x1a" "after\r\n"},
      {"\x1a" "all gone\r\n", {}, "\x1a" "all gone\r\n"},
      {"unix\nends\n", {{"unix", "\n"}, {"ends", "\n"}}, ""},
      {"cr at the end\r", {{"cr at the end", "\r"}}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.bytes;
    // The constructor already splits off the tail, so a reader that has given no lines can be
    // asked for it.
    EXPECT_EQ(ListLineReader(c.bytes).Tail(), c.tail) << c.bytes;
  }
}

TEST(ListLineReader, GivesALongLineWholeAndTheListsLineEndStyle) {
  std::string longLine(9000, 'x');
  EXPECT_EQ(LinesOf(longLine + "\r\nend"), (std::vector<Piece>{{longLine, "\r\n"}, {"end", ""}}));
  EXPECT_EQ(ListLineReader("a\nb\r\n").Style(), "\n");
  EXPECT_EQ(ListLineReader("a\r\nb\n").Style(), "\r\n");
  EXPECT_EQ(ListLineReader("no line end").Style(), "\r\n");
  // The LF behind the mark is tail, not a line end, so the default holds.
  EXPECT_EQ(ListLineReader("\x1a\n").Style(), "\r\n");
}

// Extension positions without a letter follow the whole name: "List.X" gives "B" from its X, then
// "ak" because the name has small letters, while "LIST.1" has capitals only and gives "BAK".
TEST(BackupPathOf, TakesTheSpellingOfTheListsFile) {
  struct Case {
    const char* list;
    const char* hostName;
    const char* backup;
  } cases[] = {
      {"c:\\max\\file\\files.bbs", "files.bbs", "c:\\max\\file\\files.bak"},
      {"c:\\max\\cont.bbs", "CONT.BBS", "c:\\max\\CONT.BAK"},
      {"c:\\max\\files.bbs", "Files.Bbs", "c:\\max\\Files.Bak"},
      {"c:\\max\\list", "LIST", "c:\\max\\LIST.BAK"},
      {"c:\\max\\list", "list", "c:\\max\\list.bak"},
      {"c:\\max\\list.1", "LIST.1", "c:\\max\\LIST.BAK"},
      {"c:\\max\\list.x", "List.X", "c:\\max\\List.Bak"},
      {"d:\\a.b\\list.x.lst", "list.x.lst", "d:\\a.b\\list.x.bak"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupPathOf(c.list, c.hostName), c.backup) << c.list << " " << c.hostName;
  EXPECT_TRUE(CanKeepBackup("c:\\max\\files.bbs"));
  // The comparison ignores case, and no file need exist for it.
  EXPECT_FALSE(CanKeepBackup("c:\\max\\FILES.BAK"));
}

TEST(BackupPathOf, LooksTheListUpOnDisk) {
  TempDriveC dir;
  WriteHostFile(dir / "files/CONT.BBS", "x\r\n");
  EXPECT_EQ(BackupPathOf("c:\\files\\cont.bbs"), "c:\\files\\CONT.BAK");
  EXPECT_EQ(BackupPathOf("c:\\files\\missing.bbs"), "c:\\files\\missing.bak");
  // A name with a wildcard is not looked up on disk and keeps its given spelling.
  EXPECT_EQ(BackupPathOf("c:\\files\\*.bbs"), "c:\\files\\*.bak");
}

}  // namespace
}  // namespace taly
