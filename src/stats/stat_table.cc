// The statistics table: loading the stat file, updating totals with the
// oldest-entry replacement in full buckets, and writing the file back safely.
#include "stats/stat_table.h"

#include <cerrno>
#include <functional>
#include <new>

#include "lists/name_hash.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/replacement_file.h"
#include "stats/damaged_copy.h"
#include "stats/stat_file_format.h"

namespace taly {
namespace {

// A name's hash, kept beside each entry so that a bucket is searched without
// looking at the names of the other entries.
std::uint32_t HashOfName(std::string_view name) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>()(name));
}

// What one walk over a bucket finds: the name's entry (or none), and the entry
// updated longest ago by unsigned age, the lowest index winning ties, a stamp
// later than now (the clock was set back) counting as the oldest of all.
struct BucketLook {
  StatEntry* found = nullptr;
  std::size_t oldest = 0;
};

// A new name meets a full bucket in most runs: the name is looked for and the
// oldest entry found in the same walk.
BucketLook LookInBucket(std::vector<StatEntry>& bucket, const std::vector<std::uint32_t>& hashes,
                        std::string_view name, std::uint32_t hash, std::uint32_t now) {
  BucketLook look;
  std::uint32_t oldestAge = 0;
  StatEntry* entries = bucket.data();
  const std::uint32_t* hashOf = hashes.data();
  for (std::size_t i = 0, count = bucket.size(); i < count; ++i) {
    if (hashOf[i] == hash && entries[i].Name == name) {
      look.found = &entries[i];
      return look;
    }
    std::uint32_t age = now - entries[i].LastTime;
    if (age > oldestAge) {
      look.oldest = i;
      oldestAge = age;
    }
  }
  return look;
}

std::uint32_t ClockNow() { return static_cast<std::uint32_t>(platform::Now()); }

}  // namespace

StatReadResult StatTable::ReadStatFile(const std::string& path) {
  try {
    return Load(path);
  } catch (const std::bad_alloc&) {
    return Refuse(kStatNoMemory);
  }
}

StatReadResult StatTable::Load(const std::string& path) {
  Release();
  path_ = path;
  damagedCopy_.clear();
  damagedCopyIsNew_ = false;
  damage_.clear();
  fileLeftAlone_ = false;
  std::string bytes;
  platform::OpenResult opened = platform::ReadWholeFile(path, platform::Share::DenyReadWrite, bytes);
  if (opened == platform::OpenResult::Missing) return kStatMissing;
  if (opened != platform::OpenResult::Ok) return Refuse(kStatUnreadable);
  return LoadDamaged(std::move(bytes));
}

// Loads the complete entries. A damaged file is only remembered here: its copy is
// kept when it is replaced, so runs that never write it back leave no copies.
StatReadResult StatTable::LoadDamaged(std::string bytes) {
  StatReadResult result = LoadStatBytes(bytes);
  if (result != kStatDamaged) return result;
  std::string place;
  if (FindDamagedCopyPlace(path_, bytes, place) == DamagedCopyPlace::kNoNameLeft) return Refuse(kStatDamagedNoCopy);
  damagedBytes_ = std::move(bytes);
  return kStatDamaged;
}

StatReadResult StatTable::LoadStatBytes(std::string_view bytes) {
  Release();
  damage_.clear();
  StatDecodeOutcome outcome = DecodeStatFile(bytes, [this](int bucket, StatEntry&& entry) {
    hashes_[static_cast<std::size_t>(bucket)].push_back(HashOfName(entry.Name));
    buckets_[static_cast<std::size_t>(bucket)].push_back(std::move(entry));
  });
  if (outcome.result == StatDecodeResult::kWhole) return kStatRead;
  if (outcome.result == StatDecodeResult::kOtherVersion) return kStatOldVersion;
  damage_ = outcome.damage;
  return kStatDamaged;
}

std::string StatTable::EncodedBytes() const { return EncodeStatFile(buckets_); }

StatReadResult StatTable::Refuse(StatReadResult result) {
  Release();
  fileLeftAlone_ = true;
  return result;
}

void StatTable::AddToTotal(std::string_view name, std::uint16_t count, std::uint32_t when) {
  if (StatEntry* entry = EntryDated(name, when)) entry->Total = static_cast<std::uint16_t>(entry->Total + count);
}

void StatTable::SetTotal(std::string_view name, std::uint16_t total) {
  if (StatEntry* entry = EntryDated(name, ClockNow())) entry->Total = total;
}

// The name's entry with its time set to now: the one in the table, else a new one
// with a total of 0 (in place of the oldest entry of a full bucket). Null when the
// name is too long for the file or there is no memory for it; the table is intact.
StatEntry* StatTable::EntryDated(std::string_view name, std::uint32_t now) {
  if (name.size() >= kStatNameLimit) return nullptr;
  auto index = static_cast<std::size_t>(NameHash(name));
  std::vector<StatEntry>& bucket = buckets_[index];
  std::vector<std::uint32_t>& hashes = hashes_[index];
  std::uint32_t hash = HashOfName(name);
  BucketLook look = LookInBucket(bucket, hashes, name, hash, now);
  if (look.found != nullptr) {
    look.found->LastTime = now;
    return look.found;
  }
  try {
    if (bucket.size() < kBucketCapacity) {
      hashes.reserve(kBucketCapacity);  // so that the hash goes in once the entry has
      StatEntry& added = bucket.emplace_back(StatEntry{now, 0, std::string(name)});
      hashes.push_back(hash);
      return &added;
    }
    // The entry given up keeps its name's room for the new name: a failed
    // allocation leaves its name as it was.
    StatEntry& replaced = bucket[look.oldest];
    replaced.Name.assign(name);
    replaced.LastTime = now;
    replaced.Total = 0;
    hashes[look.oldest] = hash;
    return &replaced;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

StatWriteResult StatTable::WriteStatFile(bool writeFlag) {
  if (writeFlag && !WriteReplacement()) return kStatWriteFailed;
  Release();
  return kStatWritten;
}

bool StatTable::WriteReplacement() {
  if (fileLeftAlone_) {
    platform::SetLastError(EACCES, "the stat file was not read whole and is left alone");
    return false;
  }
  try {
    if (!KeepCopyOfDamagedFile()) return false;
    platform::ReplacementFile file;
    return file.Begin(path_) && file.Write(EncodeStatFile(buckets_)) && file.Commit();
  } catch (const std::bad_alloc&) {
    platform::SetLastError(ENOMEM, "out of memory");
    return false;
  }
}

bool StatTable::KeepCopyOfDamagedFile() {
  if (!damagedBytes_) return true;
  DamagedCopyResult kept = KeepDamagedCopy(path_, *damagedBytes_, damagedCopy_);
  damagedCopyIsNew_ = damagedCopyIsNew_ || kept == DamagedCopyResult::kWritten;
  return kept != DamagedCopyResult::kNotKept;
}

void StatTable::Release() {
  for (std::vector<StatEntry>& bucket : buckets_) std::vector<StatEntry>().swap(bucket);
  for (std::vector<std::uint32_t>& hashes : hashes_) std::vector<std::uint32_t>().swap(hashes);
  damagedBytes_.reset();
}

}  // namespace taly
