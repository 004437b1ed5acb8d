// The resolution of "." and ".." in DOS names: inside the drive, never above its root.
#include "lists/dos_name.h"

#include <gtest/gtest.h>

namespace taly {
namespace {

// A part such as area1 is cancelled by the .. behind it, but a .. with nothing left to cancel
// gives no name at all instead of stopping at the root. Relative names follow the same rule, so
// ..\x.zip is refused just like c:\..\x.zip.
TEST(NormalizeDosName, ResolvesDotsInsideTheRoot) {
  struct Case {
    const char* name;
    // nullopt means refused; it is not the empty string, which is the proper result for an empty
    // name.
    std::optional<std::string> expected;
  };
  // A drive without a backslash gains none: c:files\..\x.zip loses files and becomes c:x.zip, not
  // c:\x.zip.
  const Case cases[] = {
      {"c:\\files\\x.zip", "c:\\files\\x.zip"},
      {"x.zip", "x.zip"},
      {"", ""},
      {"c:\\files\\area1\\..\\x.zip", "c:\\files\\x.zip"},
      {"c:\\files\\.\\x.zip", "c:\\files\\x.zip"},
      {"c:\\files\\\\x.zip", "c:\\files\\x.zip"},
      {"c:/files/games/doom.zip", "c:\\files\\games\\doom.zip"},
      {"/home/bbs/files/x.zip", "\\home\\bbs\\files\\x.zip"},
      {"\\tmp\\a\\..\\b\\x.zip", "\\tmp\\b\\x.zip"},
      {"files\\a\\..\\x.zip", "files\\x.zip"},
      {"c:files\\..\\x.zip", "c:x.zip"},
      {"c:\\files\\x.zip\\", "c:\\files\\x.zip"},
      {"c:\\..\\x.zip", std::nullopt},
      {"c:\\files\\area000\\..\\..\\..\\..\\outside\\dd\\evil.zip", std::nullopt},
      {"..\\x.zip", std::nullopt},
      {"c:..\\x.zip", std::nullopt},
      {"/../etc/x", std::nullopt},
      {"c:\\files\\..x.zip", "c:\\files\\..x.zip"},
      {"c:\\files\\...\\x.zip", "c:\\files\\...\\x.zip"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeDosName(c.name), c.expected) << c.name;
}

// A name counts as normal when NormalizeDosName would give it back unchanged, so one slash, a
// doubled or trailing backslash, or a part that is just a dot makes it fail.
TEST(IsNormalDosName, TellsANameNormalisingWouldKeep) {
  struct Case {
    const char* name;
    bool normal;
  };
  const Case cases[] = {
      {"c:\\files\\x.zip", true},
      {"", true},
      {"x.zip", true},
      {"c:", true},
      {"\\files\\x.zip", true},
      {"c:\\files\\..x.zip", true},
      {"c:\\files\\...\\x.zip", true},
      {"c:.\\x.zip", false},
      {".", false},
      {"c:\\files\\..", false},
      {"c:\\files\\.\\x.zip", false},
      {"c:\\files\\\\x.zip", false},
      {"\\\\server\\x.zip", false},
      {"c:/files/x.zip", false},
      {"c:\\files\\", false},
      {"\\", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNormalDosName(c.name), c.normal) << c.name;
}

}  // namespace
}  // namespace taly
