// Reading the ASCII area file: fields, line ends, pieces and syntax errors.
#include "areas/ascii_area_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.h"

namespace taly {
namespace {

struct Outcome {
  AsciiAreaRead read;
  std::vector<std::string> areas;  // "name|download|list" in file order
};

Outcome ReadText(const std::string& text) {
  testing::TempDir dir;
  testing::WriteHostFile(dir / "areas.txt", text);
  Outcome outcome;
  outcome.read = ReadAsciiAreaFile(dir / "areas.txt", [&](const AsciiArea& area) {
    outcome.areas.push_back(area.name + "|" + area.downloadPath + "|" + area.filesBbsPath);
  });
  return outcome;
}

TEST(AsciiAreaFile, LinesToAreasAndResults) {
  const std::string longDir = "c:\\" + std::string(600, 'd');
  struct Case {
    std::string text;
    AsciiAreaRead read;
    std::vector<std::string> areas;
  };
  const Case cases[] = {
      {"files1 c:\\files\r\n", AsciiAreaRead::Ok, {"files1|c:\\files\\|"}},
      {"Files1 C:\\FILES\\ C:\\BBS\\F1.BBS\r\n", AsciiAreaRead::Ok, {"Files1|c:\\files\\|c:\\bbs\\f1.bbs"}},
      // The stripped line end takes the root's backslash; it is appended again.
      {"Root c:\\\r\n", AsciiAreaRead::Ok, {"Root|c:\\|"}},
      {"  lead   c:\\a\\   c:\\l\\a.bbs  ignored words \\ \r\n", AsciiAreaRead::Ok, {"lead|c:\\a\\|c:\\l\\a.bbs"}},
      {"a c:\\a\nb c:\\b", AsciiAreaRead::Ok, {"a|c:\\a\\|", "b|c:\\b\\|"}},
      {"a c:\\a\r\n\x1a" "garbage\r\n", AsciiAreaRead::Ok, {"a|c:\\a\\|"}},
      {"", AsciiAreaRead::Ok, {}},
      {"a\tc:\\a\r\n", AsciiAreaRead::Syntax, {}},
      {"a c:\\a\r\nonlyone\r\nb c:\\b\r\n", AsciiAreaRead::Syntax, {"a|c:\\a\\|"}},
      {"a c:\\a\r\n\r\nb c:\\b\r\n", AsciiAreaRead::Syntax, {"a|c:\\a\\|"}},
      {"a c:\\a\r\n   \\  \r\n", AsciiAreaRead::Syntax, {"a|c:\\a\\|"}},
      // Past 511 characters the rest of a line is a line of its own: here one field.
      {"long " + longDir + "\r\n", AsciiAreaRead::Syntax, {"long|" + longDir.substr(0, 506) + "\\|"}},
      {"long " + longDir + " x\r\n", AsciiAreaRead::Ok,
       {"long|" + longDir.substr(0, 506) + "\\|", longDir.substr(506) + "|x\\|"}},
      // CR LF counts as one character against the 511, as a text-mode read sees it.
      {"n " + std::string(508, 'd') + "\r\n", AsciiAreaRead::Ok, {"n|" + std::string(508, 'd') + "\\|"}},
      {"n " + std::string(509, 'd') + "\r\n", AsciiAreaRead::Syntax, {"n|" + std::string(509, 'd') + "\\|"}},
  };
  for (const Case& c : cases) {
    Outcome outcome = ReadText(c.text);
    EXPECT_EQ(outcome.read, c.read) << c.text.substr(0, 60);
    EXPECT_EQ(outcome.areas, c.areas) << c.text.substr(0, 60);
  }
}

TEST(AsciiAreaFile, MissingFileIsUnopenable) {
  testing::TempDir dir;
  bool called = false;
  EXPECT_EQ(ReadAsciiAreaFile(dir / "none.txt", [&](const AsciiArea&) { called = true; }),
            AsciiAreaRead::Unopenable);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace taly
