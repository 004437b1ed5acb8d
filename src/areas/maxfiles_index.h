// Maximus's maxfiles.idx: 16-byte records naming every file and the number of its
// area; the last way to place a downloaded file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area_database.h"
#include "config/settings.h"

namespace taly {

// Result codes of LoadMaxFilesIndex.
enum MaxFilesLoadResult : int { kMaxFilesLoaded = 0, kMaxFilesNoMemory = 1, kMaxFilesUnopenable = 2 };

// A record: a 12-byte name field, then the 16-bit area number, then 2 unread bytes.
inline constexpr std::size_t kMaxFilesRecordSize = 16;
inline constexpr std::size_t kMaxFilesNameField = 12;

// The whole of maxfiles.idx in memory, from LoadMaxFilesIndex to FreeMaxFilesIndex.
class MaxFilesIndex {
 public:
  // Reads the whole index (others may read it meanwhile, not write); gives a
  // MaxFilesLoadResult.
  MaxFilesLoadResult LoadMaxFilesIndex(const std::string& path);
  // Looks the name (with extension, without directory) up; on success fills the
  // outputs as the index and the area record say. A damaged record is not found.
  bool FindInMaxFilesIndex(std::string name, const AreaDatabase& areas, const Settings& settings,
                           std::string& filesBbsPath, std::string& statName, std::string& extension,
                           std::string& listType) const;
  // Releases the index; safe when nothing was loaded.
  void FreeMaxFilesIndex();
  // The number of whole 16-byte records loaded.
  std::size_t RecordCount() const { return records_.size() / kMaxFilesRecordSize; }

 private:
  // The name of record i, up to its NUL or the end of the 12-byte field.
  std::string_view RecordName(std::size_t i) const;
  // The first record that matches the upper-cased name, exactly or by base name.
  std::optional<std::size_t> FindRecord(std::string_view name, bool relaxed) const;
  // Sorts the record numbers by name and by base name, once, at the first lookup:
  // a run that places every file through its areas never needs them.
  void SortRecords() const;

  std::string records_;
  // The record numbers by name, and by base name, each in record order among equals.
  mutable std::vector<std::uint32_t> byName_;
  mutable std::vector<std::uint32_t> byBase_;
};

}  // namespace taly
