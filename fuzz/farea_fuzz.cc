// farea.dat and farea.idx: the area load in both forms. Input: farea.dat, then
// farea.idx. Both forms give the same result, and a whole load gives every area
// of the list in the table and farea.idx whole.
#include "areas/area_database.h"
#include "fuzz_support.h"

using namespace taly;
using namespace taly::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts = SplitInput(data, size, 2);
  ScratchDrive& drive = ScratchDrive::Fresh();
  drive.Write("max/farea.dat", parts[0]);
  drive.Write("max/farea.idx", parts[1]);
  const std::string path = "c:\\max\\farea.dat";
  AreaDatabase table;
  AreaDatabase list;
  AreaLoadResult tableResult = table.LoadAreas(path, std::nullopt, false);
  AreaLoadResult listResult = list.LoadAreas(path, std::nullopt, true);
  Require(tableResult == listResult, "the table and the list form load alike");
  if (tableResult != kAreasLoaded) return 0;
  Require(table.AreaIndexImage() == parts[1], "farea.idx is loaded whole");
  for (ListItem area : list.AreaList()) Require(table.FindArea(area.text).has_value(), "every area is in the table");
  table.FreeAreas();
  Require(!table.IsAreaRecordStart(4) && table.AreaIndexImage().empty(), "a freed table holds nothing");
  return 0;
}
