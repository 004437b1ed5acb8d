// Splitting names into drive, directory, base name and extension.
#include "platform/path_parts.h"

#include <gtest/gtest.h>

namespace taly::platform {
namespace {

TEST(SplitPath, Table) {
  struct Case {
    const char* name;
    const char* drive;
    const char* dir;
    const char* base;
    const char* ext;
  };
  // The extension starts at the last dot, and only if that dot is not before the name: in
  // "c:\new.tic\foo" it sits in the directory, so the base is "foo" with no extension, while in
  // ".zip" it is the first character and leaves the base empty.
  const Case cases[] = {
      {"c:\\files\\util\\foo.zip", "c:", "\\files\\util\\", "foo", ".zip"},
      {"foo.zip", "", "", "foo", ".zip"},
      {"/srv/files/a.b.c", "", "/srv/files/", "a.b", ".c"},
      {"c:\\new.tic\\foo", "c:", "\\new.tic\\", "foo", ""},
      {"c:foo", "c:", "", "foo", ""},
      {"", "", "", "", ""},
      {".zip", "", "", "", ".zip"},
      {"c:\\", "c:", "\\", "", ""},
      {"\\:foo", "\\:", "", "foo", ""},  // a separator inside the drive part is no directory
      {"a/b\\c", "", "a/b\\", "c", ""},
  };
  PathLimits host{255, 255, 255, 260};
  for (const Case& c : cases) {
    PathParts p = SplitPath(c.name, host);
    EXPECT_EQ(p.drive, c.drive) << c.name;
    EXPECT_EQ(p.directory, c.dir) << c.name;
    EXPECT_EQ(p.base, c.base) << c.name;
    EXPECT_EQ(p.extension, c.ext) << c.name;
  }
}

TEST(SplitPath, DosLimitsCutEachPart) {
  // "transmitting" keeps its first 8 characters, and ".tick" its first 4 because the dot counts;
  // the last limit, 144, plays no part in splitting.
  PathParts p = SplitPath("c:\\files\\transmitting.tick", PathLimits{8, 4, 129, 144});
  EXPECT_EQ(p.base, "transmit");
  EXPECT_EQ(p.extension, ".tic");
}

}  // namespace
}  // namespace taly::platform
