// The statistics store: running download totals per file in 101 buckets of at
// most 50 entries, read from and written back to the version-7 stat file.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "driver/activity_log.h"

namespace taly {

enum StatReadResult : int {
  kStatRead = 0,
  kStatNoMemory = 1,
  kStatOldVersion = 2,       // not version 7: an empty table, the file is replaced at the end
  kStatMissing = 3,          // no stat file: an empty table
  kStatUnreadable = 4,       // the file exists but cannot be opened: the run must end, file untouched
  kStatDamaged = 5,          // damaged: a copy was kept (DamagedCopyPath), the entries before the damage loaded
  kStatDamagedNoCopy = 6,    // damaged and no copy could be kept: the run must end, file untouched
};

enum StatWriteResult : int { kStatWritten = 0, kStatWriteFailed = 1 };

struct StatEntry {
  std::uint32_t LastTime = 0;
  std::uint16_t Total = 0;
  std::string Name;
};

class StatTable {
 public:
  static constexpr int kBuckets = 101;
  static constexpr std::size_t kBucketCapacity = 50;

  // Reads the stat file at path (remembered for WriteStatFile); gives a StatReadResult.
  int ReadStatFile(const std::string& path);
  // setValue -1 adds addValue to the total; any other value replaces it.
  void UpdateStat(std::string_view name, long setValue, std::uint16_t addValue);
  // With the write flag, writes the table to the stat file through a complete
  // temporary file; then releases the table (kept when the write failed).
  int WriteStatFile(bool writeFlag);
  // One level-5 line per bucket.
  void DumpStatBuckets(ActivityLog& log) const;

  const std::vector<StatEntry>& Bucket(int index) const { return buckets_[static_cast<std::size_t>(index)]; }
  const std::string& DamagedCopyPath() const { return damagedCopy_; }
  const std::string& DamageDescription() const { return damage_; }

 private:
  std::array<std::vector<StatEntry>, kBuckets> buckets_;
  std::string path_;
  std::string damagedCopy_;
  std::string damage_;
};

}  // namespace taly
