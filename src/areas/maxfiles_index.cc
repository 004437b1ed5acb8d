// Loading maxfiles.idx and placing a file through it and farea.dat.
#include "areas/maxfiles_index.h"

#include <algorithm>
#include <new>
#include <utility>

#include "areas/farea_reader.h"
#include "lists/byte_cursor.h"
#include "lists/text_case.h"
#include "platform/files.h"

namespace taly {
namespace {

// The area number follows the 12-byte name field directly and is read as a little-endian 16-bit
// value.
constexpr std::size_t kAreaNumberField = 12;

// Both parts are views into the name that was split, so that name must outlive them.
struct NameParts {
  std::string_view base;
  std::string_view extension;  // from the last dot on, or empty
};

// Splits at the last dot, which stays with the extension, so the two parts joined give the name
// again: A.B.ZIP becomes A.B and .ZIP. A name without a dot is all base.
NameParts SplitName(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

// An area's record as a lookup reads it from farea.dat.
struct IndexedArea {
  std::uint16_t attribute = 0;
  std::string downloadDir;  // as stored
  std::string filesBbs;     // as stored
};

// Where area number k begins in farea.dat, when record k of the index image is whole.
std::optional<std::uint32_t> AreaRecordOffset(const std::string& image, std::size_t k) {
  // Dividing the image size counts whole records only, so a cut-off last record is never read.
  if (k >= image.size() / kFareaIndexRecordSize) return std::nullopt;
  return LittleU32At(image, k * kFareaIndexRecordSize + kFareaIndexOffsetField);
}

// Goes from area number to offset to record, and fills area only once every step has succeeded.
// The record is read from farea.dat at each lookup, so the file may have changed since the areas
// were loaded.
bool ReadIndexedArea(const AreaDatabase& areas, const std::string& fareaPath, std::size_t k, IndexedArea& area) {
  std::optional<std::uint32_t> offset = AreaRecordOffset(areas.AreaIndexImage(), k);
  // An offset into the middle of a record could meet bytes that look like a record, so only known
  // record starts are accepted.
  if (!offset || !areas.IsAreaRecordStart(*offset)) return false;
  FareaFixedPart fixed;
  std::string heap;
  if (!ReadFareaRecordAt(fareaPath, *offset, fixed, heap)) return false;
  FareaStrings strings;
  std::string damage;
  if (!ReadAreaStrings(fixed, heap, strings, damage)) return false;
  area.attribute = fixed.attribute;
  area.downloadDir.assign(strings.downloadDir);
  area.filesBbs.assign(strings.filesBbs);
  return true;
}

// What a found record tells about the file's list and names.
struct Placement {
  std::string filesBbsPath;
  std::string statName;
  std::string extension;  // lower case; used with the relaxed match only
};

// An exact match keeps the searched name. A relaxed one uses the record's name with its extension
// in lower case: FOO.ARJ gives FOO.arj. The directory is joined without adding a separator, so it
// must be stored with its trailing backslash.
Placement PlaceInArea(const IndexedArea& area, std::string_view searchedName, std::string_view recordName,
                      bool relaxed) {
  Placement placement;
  std::string indexedName(searchedName);
  if (relaxed) {
    NameParts parts = SplitName(recordName);
    placement.extension = ToLowerAscii(parts.extension);
    indexedName = std::string(parts.base) + placement.extension;
  }
  placement.statName = area.downloadDir + indexedName;
  placement.filesBbsPath = area.filesBbs.empty() ? area.downloadDir + "files.bbs" : area.filesBbs;
  return placement;
}

}  // namespace

MaxFilesLoadResult MaxFilesIndex::LoadMaxFilesIndex(const std::string& path) {
  try {
    // SortRecords goes by size alone, so the old orders must be emptied here; a new index with the
    // same number of records would otherwise be searched in the old order.
    byName_.clear();
    byBase_.clear();
    if (platform::ReadWholeFile(path, platform::Share::DenyWrite, records_) == platform::OpenResult::Ok) {
      return kMaxFilesLoaded;
    }
    // Drops whatever a failed read left behind, so that RecordCount is 0.
    records_.clear();
    return kMaxFilesUnopenable;
  } catch (const std::bad_alloc&) {
    FreeMaxFilesIndex();
    return kMaxFilesNoMemory;
  }
}

// The view points into records_ and is valid only until the next load or free. A name that fills
// all 12 bytes has no NUL and is returned whole.
std::string_view MaxFilesIndex::RecordName(std::size_t i) const {
  std::string_view field = std::string_view(records_).substr(i * kMaxFilesRecordSize, kMaxFilesNameField);
  return field.substr(0, field.find('\0'));
}

void MaxFilesIndex::SortRecords() const {
  // Orders as long as the record count are taken as already built.
  if (byName_.size() == RecordCount()) return;
  byName_.resize(RecordCount());
  for (std::uint32_t i = 0; i < byName_.size(); ++i) byName_[i] = i;
  byBase_ = byName_;
  // The stable sort keeps equal names in record order, so the earliest of several duplicates is
  // the one found.
  std::stable_sort(byName_.begin(), byName_.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return RecordName(a) < RecordName(b); });
  std::stable_sort(byBase_.begin(), byBase_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return SplitName(RecordName(a)).base < SplitName(RecordName(b)).base;
  });
}

std::optional<std::size_t> MaxFilesIndex::FindRecord(std::string_view name, bool relaxed) const {
  SortRecords();
  auto keyOf = [this, relaxed](std::uint32_t i) { return relaxed ? SplitName(RecordName(i)).base : RecordName(i); };
  std::string_view key = relaxed ? SplitName(name).base : name;
  const std::vector<std::uint32_t>& order = relaxed ? byBase_ : byName_;
  auto first = std::lower_bound(order.begin(), order.end(), key,
                                [&keyOf](std::uint32_t i, std::string_view k) { return keyOf(i) < k; });
  // The binary search stops at the first key not below the wanted one, which may be a larger key:
  // looking for FOO.ZIP can stop at FOP.ZIP.
  if (first == order.end() || keyOf(*first) != key) return std::nullopt;
  return *first;
}

bool MaxFilesIndex::FindInMaxFilesIndex(std::string name, const AreaDatabase& areas, const Settings& settings,
                                        std::string& filesBbsPath, std::string& statName, std::string& extension,
                                        std::string& listType) const {
  try {
    // Only the searched name is upper-cased, so a record stored in lower case never matches.
    UpperAsciiInPlace(name);
    std::optional<std::size_t> record = FindRecord(name, settings.RelaxedIndexMatch);
    if (!record || !settings.FArea) return false;
    IndexedArea area;
    std::size_t areaNumber = LittleU16At(records_, *record * kMaxFilesRecordSize + kAreaNumberField);
    if (!ReadIndexedArea(areas, *settings.FArea, areaNumber, area)) return false;
    Placement placement = PlaceInArea(area, name, RecordName(*record), settings.RelaxedIndexMatch);
    // The outputs are written only after every check has passed, so a failed lookup leaves the
    // caller's values alone. The list type is changed only for a datelist area.
    filesBbsPath = std::move(placement.filesBbsPath);
    statName = std::move(placement.statName);
    if (settings.RelaxedIndexMatch) extension = std::move(placement.extension);
    if (IsDatelistArea(area.attribute)) listType = "D";
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void MaxFilesIndex::FreeMaxFilesIndex() {
  // Clearing alone would keep the capacity, so the memory is given back in a separate step.
  records_.clear();
  records_.shrink_to_fit();
  byName_ = std::vector<std::uint32_t>();
  byBase_ = std::vector<std::uint32_t>();
}

}  // namespace taly
