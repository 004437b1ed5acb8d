// maxfiles.idx with the farea.dat and farea.idx it points into: loading and
// lookups. Input: options, maxfiles.idx, farea.dat, farea.idx, names to look up
// (one a line). The index holds exactly its whole records, and every lookup that
// succeeds names a list and a statistics name that ends in the name looked up
// (relaxed: in the extension the index gives).
#include "areas/maxfiles_index.h"
#include "fuzz_support.h"
#include "lists/text_case.h"

using namespace taly;
using namespace taly::fuzzing;

namespace {

void LookUp(const MaxFilesIndex& index, const AreaDatabase& areas, const Settings& settings, const std::string& name) {
  std::string filesBbs;
  std::string statName;
  std::string extension;
  std::string listType = "A";
  if (!index.FindInMaxFilesIndex(name, areas, settings, filesBbs, statName, extension, listType)) return;
  Require(!filesBbs.empty(), "a found file has a list");
  Require(listType == "A" || listType == "D", "the list type is A or D");
  std::string tail = settings.RelaxedIndexMatch ? extension : ToUpperAscii(name);
  Require(std::string_view(statName).ends_with(tail), "the statistics name ends in the name or the index's extension");
  Require(ToLowerAscii(extension) == extension, "the extension is lower case");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts = SplitInput(data, size, 5);
  Options options(parts[0]);
  ScratchDrive& drive = ScratchDrive::Fresh();
  drive.Write("max/maxfiles.idx", parts[1]);
  drive.Write("max/farea.dat", parts[2]);
  drive.Write("max/farea.idx", parts[3]);
  Settings settings;
  settings.FArea = "c:\\max\\farea.dat";
  settings.MaxFilesIdx = "c:\\max\\maxfiles.idx";
  settings.RelaxedIndexMatch = options.Flag();
  AreaDatabase areas;
  if (areas.LoadAreas(settings.FArea, std::nullopt, false) != kAreasLoaded) areas.FreeAreas();
  MaxFilesIndex index;
  Require(index.LoadMaxFilesIndex(*settings.MaxFilesIdx) == kMaxFilesLoaded, "an existing index loads");
  Require(index.RecordCount() == parts[1].size() / kMaxFilesRecordSize, "the index holds its whole records");
  for (const std::string& name : Lines(parts[4])) LookUp(index, areas, settings, name);
  for (std::size_t i = 0; i < index.RecordCount() && i < 16; ++i) {
    std::string_view field = parts[1].substr(i * kMaxFilesRecordSize, kMaxFilesNameField);
    LookUp(index, areas, settings, std::string(field.substr(0, field.find('\0'))));
  }
  return 0;
}
