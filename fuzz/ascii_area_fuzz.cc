// The ASCII area file. Input: the file. Every area read has a lower-case download
// directory ending in a backslash and a lower-case list path, and the area load
// holds exactly the areas the reader handed on.
#include "areas/area_database.h"
#include "areas/ascii_area_file.h"
#include "fuzz_support.h"

using namespace taly;
using namespace taly::fuzzing;

namespace {

bool HasUpperCase(std::string_view text) {
  for (char c : text)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScratchDrive& drive = ScratchDrive::Fresh();
  drive.Write("areas.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string path = "c:\\areas.txt";
  std::size_t count = 0;
  AsciiAreaRead read = ReadAsciiAreaFile(path, [&count](const AsciiArea& area) {
    Require(!area.downloadPath.empty() && area.downloadPath.back() == '\\', "a download directory ends in \\");
    Require(!HasUpperCase(area.downloadPath) && !HasUpperCase(area.filesBbsPath), "the paths are lower case");
    ++count;
  });
  Require(read == AsciiAreaRead::Ok || read == AsciiAreaRead::Syntax, "an existing file is read");
  AreaDatabase areas;
  AreaLoadResult loaded = areas.LoadAreas(std::nullopt, path, true);
  int expected = read == AsciiAreaRead::Ok ? kAreasLoaded : kAreasAsciiSyntax;
  Require(loaded == expected, "the load gives the reader's result");
  Require(areas.AreaList().size() == count, "the load holds the areas the reader handed on");
  return 0;
}
