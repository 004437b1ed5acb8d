// Loading the area configuration into the table or the list, and finding an area
// by its download directory.
#include "areas/area_database.h"

#include <algorithm>
#include <new>

#include "areas/ascii_area_file.h"
#include "areas/farea_reader.h"
#include "lists/text_case.h"
#include "lists/text_format.h"
#include "platform/files.h"

namespace taly {
namespace {

std::string_view ListTypeOf(std::uint16_t attribute) { return IsDatelistArea(attribute) ? "D" : "A"; }

}  // namespace

// The min keeps a path shorter than three characters from wrapping the unsigned length: "ab" keeps
// nothing and gives "idx". The characters cut are not checked, so a path without a three-letter
// extension loses part of its name.
std::string AreaIndexPath(const std::string& fareaPath) {
  return fareaPath.substr(0, fareaPath.size() - std::min<std::size_t>(3, fareaPath.size())) + "idx";
}

// Frees the earlier load first, so the object can be loaded again and again. The order of the
// sources matters: farea.dat goes in before the ASCII file and so wins for a directory both name.
// The first failure ends the load, but areas already added stay until FreeAreas.
AreaLoadResult AreaDatabase::LoadAreas(const std::optional<std::string>& fareaPath,
                                       const std::optional<std::string>& asciiAreaPath, bool listForm) {
  FreeAreas();
  listForm_ = listForm;
  try {
    AreaLoadResult result = fareaPath ? LoadFarea(*fareaPath) : kAreasLoaded;
    if (result == kAreasLoaded && asciiAreaPath) result = LoadAsciiAreas(*asciiAreaPath);
    return result;
  } catch (const std::bad_alloc&) {
    return kAreasNoMemory;
  }
}

// The index is read only after every record has loaded, so a missing farea.idx gives
// kAreasFareaUnopenable with the areas already in place.
AreaLoadResult AreaDatabase::LoadFarea(const std::string& fareaPath) {
  std::string image;
  if (platform::ReadWholeFile(fareaPath, platform::Share::DenyNone, image) != platform::OpenResult::Ok) {
    damage_ = fareaPath;
    return kAreasFareaUnopenable;
  }
  if (!HasFareaSignature(image)) return kAreasBadSignature;
  AreaLoadResult result = LoadFareaRecords(image);
  return result == kAreasLoaded ? LoadAreaIndex(fareaPath) : result;
}

AreaLoadResult AreaDatabase::LoadFareaRecords(std::string_view image) {
  FareaWalker walker(image);
  FareaRecord record;
  FareaWalker::Step step;
  while ((step = walker.Next(record)) == FareaWalker::Step::Record) {
    // Noted before the hidden check in AddFareaArea, so hidden areas count as record starts too.
    // The starts are appended in walking order and not sorted, while IsAreaRecordStart's binary
    // search needs them ascending.
    recordStarts_.push_back(record.offset);
    if (!AddFareaArea(record)) return kAreasFareaDamaged;
  }
  if (step == FareaWalker::Step::End) return kAreasLoaded;
  damage_ = walker.Damage();
  return kAreasFareaDamaged;
}

// Adds the record's area unless it is hidden; false (with damage_ set) when a
// string it needs is not in its heap.
bool AreaDatabase::AddFareaArea(const FareaRecord& record) {
  // Tested before the strings are read, so bad string offsets in a hidden area do not fail the
  // load.
  if (IsHiddenArea(record.fixed.attribute)) return true;
  FareaStrings strings;
  std::string damage;
  if (!ReadAreaStrings(record.fixed, record.heap, strings, damage)) {
    damage_ = Format("record at offset %llu: %s", static_cast<unsigned long long>(record.offset), damage.c_str());
    return false;
  }
  // FindArea compares bytes, so the directory is stored in lower case and callers must look it up
  // that way. No backslash is added to a directory that lacks one.
  AddArea(ToLowerAscii(strings.downloadDir), ToLowerAscii(strings.filesBbs), strings.name,
          ListTypeOf(record.fixed.attribute));
  return true;
}

AreaLoadResult AreaDatabase::LoadAreaIndex(const std::string& fareaPath) {
  platform::OpenResult opened =
      platform::ReadWholeFile(AreaIndexPath(fareaPath), platform::Share::DenyNone, indexImage_);
  if (opened == platform::OpenResult::Ok) return kAreasLoaded;
  indexImage_.clear();
  damage_ = AreaIndexPath(fareaPath);
  return kAreasFareaUnopenable;
}

// Each area is added as the reader hands it over, so those before a syntax error remain.
AreaLoadResult AreaDatabase::LoadAsciiAreas(const std::string& asciiAreaPath) {
  AsciiAreaRead read = ReadAsciiAreaFile(asciiAreaPath, [this](const AsciiArea& area) {
    AddArea(area.downloadPath, area.filesBbsPath, area.name, "A");
  });
  if (read == AsciiAreaRead::Unopenable) {
    damage_ = asciiAreaPath;
    return kAreasAsciiUnopenable;
  }
  return read == AsciiAreaRead::Syntax ? kAreasAsciiSyntax : kAreasLoaded;
}

void AreaDatabase::AddArea(std::string_view downloadPath, std::string_view filesBbsPath, std::string_view areaName,
                           std::string_view listType) {
  StringList& target = listForm_ ? list_ : table_;
  // Append must come before emplace, because the key has to view the table's own text:
  // downloadPath may view a temporary, as it does in AddFareaArea. emplace leaves an existing key
  // alone, so a later area with the same directory is stored but not found.
  target.Append(downloadPath, filesBbsPath, areaName, listType);
  // The table's texts never move: the key views the stored directory.
  if (!listForm_) firstOfDirectory_.emplace(table_.Text(table_.size() - 1), table_.size() - 1);
}

// The map is filled only in table form, so after a load in list form this finds nothing.
std::optional<AreaView> AreaDatabase::FindArea(std::string_view dir) const {
  auto found = firstOfDirectory_.find(dir);
  if (found == firstOfDirectory_.end()) return std::nullopt;
  ListItem item = table_.At(found->second);
  return AreaView{item.text, item.extra1.value_or(""), item.extra2.value_or(""), item.extra3.value_or("")};
}

bool AreaDatabase::IsAreaRecordStart(std::uint64_t offset) const {
  return std::binary_search(recordStarts_.begin(), recordStarts_.end(), offset);
}

void AreaDatabase::FreeAreas() {
  // Goes first because the keys view texts in table_. Assigning a new map, unlike clear(), also
  // gives up the bucket array.
  firstOfDirectory_ = std::unordered_map<std::string_view, std::size_t>();
  table_.Clear();
  list_.Clear();
  indexImage_.clear();
  indexImage_.shrink_to_fit();
  damage_.clear();
  recordStarts_.clear();
  recordStarts_.shrink_to_fit();
}

}  // namespace taly
