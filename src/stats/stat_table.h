// The statistics store: running download totals per file in 101 buckets of at
// most 50 entries, read from and written back to the version-7 stat file.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taly {

// What ReadStatFile found.
enum StatReadResult : int {
  kStatRead = 0,             // a whole version-7 file
  kStatNoMemory = 1,         // no memory for the entries: the run must end, file untouched
  kStatOldVersion = 2,       // not version 7, or shorter than its version: an empty table, replaced at the end
  kStatMissing = 3,          // no stat file: an empty table
  kStatUnreadable = 4,       // the file exists but cannot be opened: the run must end, file untouched
  kStatDamaged = 5,          // damaged: the entries before the damage loaded; a copy is kept when it is replaced
  kStatDamagedNoCopy = 6,    // damaged and every name for a copy is taken: the run must end, file untouched
};

// What WriteStatFile did.
enum StatWriteResult : int {
  kStatWritten = 0,      // the table is in the file (or writing was not asked for)
  kStatWriteFailed = 1,  // the old file stands; the last platform error says why
};

// One file's total and the time of its last update.
struct StatEntry {
  std::uint32_t LastTime = 0;
  std::uint16_t Total = 0;
  std::string Name;
};

// The totals of one run, 101 buckets by NameHash of the name; the stat file it
// was read from is the one it writes back.
class StatTable {
 public:
  static constexpr int kBuckets = 101;
  static constexpr std::size_t kBucketCapacity = 50;

  // Reads the stat file at path (remembered for WriteStatFile). After
  // kStatUnreadable and kStatDamagedNoCopy (and kStatNoMemory) the table is empty
  // and WriteStatFile leaves the file alone.
  StatReadResult ReadStatFile(const std::string& path);
  // Sets the file's total to total and dates it now, like AddToTotal otherwise.
  void SetTotal(std::string_view name, std::uint16_t total);
  // Loads the table from a stat file's bytes, without any file: gives kStatRead,
  // kStatOldVersion (an empty table) or kStatDamaged (the entries before the
  // damage, which DamageDescription names).
  StatReadResult LoadStatBytes(std::string_view bytes);
  // Adds count to the file's total (wrapping at 16 bits) and dates it when; a file
  // not in the table yet starts at 0. A name of 2048 bytes or more, which the
  // stat file cannot hold, is not recorded.
  void AddToTotal(std::string_view name, std::uint16_t count, std::uint32_t when);
  // The table as the bytes of a whole stat file.
  std::string EncodedBytes() const;
  // With the write flag, writes the table to the stat file through a complete
  // temporary file, after making sure a copy of a damaged file exists; then
  // releases the table (kept when the copy or the write failed).
  StatWriteResult WriteStatFile(bool writeFlag);

  // The entries of bucket index (0 to 100), in slot order.
  const std::vector<StatEntry>& Bucket(int index) const { return buckets_[static_cast<std::size_t>(index)]; }
  // Once a damaged file is about to be replaced: the program path of its copy
  // (empty until then, and when no copy could be kept).
  const std::string& DamagedCopyPath() const { return damagedCopy_; }
  // Whether that copy was written by this table; false when an earlier copy with
  // the same bytes stands for it.
  bool DamagedCopyIsNew() const { return damagedCopyIsNew_; }
  // After kStatDamaged and kStatDamagedNoCopy: what was wrong with the file, in a few English words.
  const std::string& DamageDescription() const { return damage_; }

 private:
  StatReadResult Load(const std::string& path);
  StatReadResult LoadDamaged(std::string bytes);
  StatReadResult Refuse(StatReadResult result);
  StatEntry* EntryDated(std::string_view name, std::uint32_t when);
  bool WriteReplacement();
  bool KeepCopyOfDamagedFile();
  void Release();

  // What a bucket is searched with, beside its entries: the hash of each
  // entry's name, how many of those hashes end in each byte (a name whose
  // ending no entry's hash has is not in the bucket), and the entries in order
  // of age as of one time (see OldestOf).
  struct BucketIndex {
    std::vector<std::uint32_t> hashes;
    std::array<std::uint8_t, 256> endings{};
    std::vector<std::uint8_t> byAge;  // empty: not in order
    std::size_t nextOldest = 0;       // in byAge: the entries before it are all of agedAt by now
    std::uint32_t agedAt = 0;
  };
  // The entry of a full bucket to give up for a new name at now.
  std::size_t OldestOf(std::size_t bucket, std::uint32_t now);

  std::array<std::vector<StatEntry>, kBuckets> buckets_;
  std::array<BucketIndex, kBuckets> index_;
  std::string path_;
  std::string damagedCopy_;
  std::string damage_;
  std::optional<std::string> damagedBytes_;  // the damaged file as read, until it is replaced
  bool damagedCopyIsNew_ = false;
  bool fileLeftAlone_ = false;  // the file was not read whole: never replace it
};

}  // namespace taly
