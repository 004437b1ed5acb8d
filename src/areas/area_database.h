// The BBS's file areas, from Maximus's farea.dat/farea.idx and/or an ASCII area
// file: a table keyed by download directory for the counting run, or a list in
// load order for the initialisation run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lists/string_list.h"

namespace taly {

struct FareaRecord;

// Result codes of LoadAreas.
enum AreaLoadResult : int {
  kAreasLoaded = 0,
  kAreasNoMemory = 1,
  kAreasFareaUnopenable = 2,  // farea.dat or farea.idx cannot be opened or sized
  kAreasAsciiUnopenable = 3,
  kAreasAsciiSyntax = 4,
  kAreasBadSignature = 5,
  kAreasFareaDamaged = 6,  // farea.dat is cut short or inconsistent; DamageDescription says where
};

// One area as found: views into the database, valid until FreeAreas.
struct AreaView {
  std::string_view DownloadPath;  // lower case
  std::string_view FilesBbsPath;  // lower case; empty: files.bbs in the download directory
  std::string_view AreaName;      // case as configured
  std::string_view ListType;      // "D" (Datelist) or "A"
};

// The path of farea.idx: the farea.dat path with its last three characters
// replaced by "idx".
std::string AreaIndexPath(const std::string& fareaPath);

// The areas of the BBS, held from LoadAreas to FreeAreas.
class AreaDatabase {
 public:
  // Loads the areas; listForm false builds the table (counting run), true the list
  // in load order (initialisation run). Gives an AreaLoadResult.
  AreaLoadResult LoadAreas(const std::optional<std::string>& fareaPath, const std::optional<std::string>& asciiAreaPath,
                           bool listForm);
  // The first-loaded area whose download directory equals dir byte for byte.
  std::optional<AreaView> FindArea(std::string_view dir) const;
  // The areas in load order (list form): text DownloadPath, extra1 FilesBbsPath,
  // extra2 AreaName, extra3 ListType.
  const StringList& AreaList() const { return list_; }
  // The whole of farea.idx (empty when farea.dat is not configured).
  const std::string& AreaIndexImage() const { return indexImage_; }
  // Where and how farea.dat was found damaged, for result kAreasFareaDamaged; for
  // kAreasFareaUnopenable and kAreasAsciiUnopenable, the file that could not be opened.
  const std::string& DamageDescription() const { return damage_; }
  // Whether a record of the loaded farea.dat, hidden areas included, begins at offset.
  bool IsAreaRecordStart(std::uint64_t offset) const;
  // Releases the table, the list and the index image; safe at any time.
  void FreeAreas();

 private:
  AreaLoadResult LoadFarea(const std::string& fareaPath);
  AreaLoadResult LoadFareaRecords(std::string_view image);
  bool AddFareaArea(const FareaRecord& record);
  AreaLoadResult LoadAreaIndex(const std::string& fareaPath);
  AreaLoadResult LoadAsciiAreas(const std::string& asciiAreaPath);
  void AddArea(std::string_view downloadPath, std::string_view filesBbsPath, std::string_view areaName,
               std::string_view listType);

  StringList table_;  // the areas of the table form, in load order
  std::unordered_map<std::string_view, std::size_t> firstOfDirectory_;  // into table_, by download directory
  StringList list_;
  std::string indexImage_;
  std::string damage_;
  std::vector<std::uint64_t> recordStarts_;  // ascending
  bool listForm_ = false;
};

}  // namespace taly
