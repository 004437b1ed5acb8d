// The DOS text view of a list: how its bytes split into lines as read.
#include "counters/list_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace taly {
namespace {

std::vector<std::string> LinesOf(std::string_view bytes) {
  DosLineReader reader(bytes);
  std::vector<std::string> lines;
  for (std::string line; reader.Next(line);) lines.push_back(line);
  return lines;
}

TEST(DosLineReader, SplitsAtLineFeedsDroppingCarriageReturnsUpToEndOfFileMark) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a\n", "b\n"}},
      {"a\r\n\r\nlast", {"a\n", "\n", "last"}},
      {"mid\rdle\r\r\n", {"middle\n"}},
      {"a\r\nb\x1a" "after\r\n", {"a\n", "b"}},
      {"\x1a" "all gone\r\n", {}},
      {"unix\nends\n", {"unix\n", "ends\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.bytes;
}

TEST(DosLineReader, GivesALongLineWhole) {
  std::string longLine(9000, 'x');
  EXPECT_EQ(LinesOf(longLine + "\r\nend"), (std::vector<std::string>{longLine + "\n", "end"}));
}

TEST(BackupPathOf, ReplacesTheExtensionWithBak) {
  EXPECT_EQ(BackupPathOf("c:\\max\\file\\files.bbs"), "c:\\max\\file\\files.bak");
  EXPECT_EQ(BackupPathOf("c:\\max\\list"), "c:\\max\\list.bak");
  EXPECT_EQ(BackupPathOf("d:\\a.b\\list.x.lst"), "d:\\a.b\\list.x.bak");
  EXPECT_TRUE(CanKeepBackup("c:\\max\\files.bbs"));
  EXPECT_FALSE(CanKeepBackup("c:\\max\\FILES.BAK"));
}

}  // namespace
}  // namespace taly
