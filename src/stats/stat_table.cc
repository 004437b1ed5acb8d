// The statistics table: loading the stat file, updating totals with the
// oldest-entry replacement in full buckets, and writing the file back safely.
#include "stats/stat_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Up to eight bytes of text from at, as one number.
std::uint64_t WordOf(std::string_view text, std::size_t at, std::size_t size) {
  std::uint64_t word = 0;
  if (size > 0) std::memcpy(&word, text.data() + at, size);
  return word;
}

// A name's hash, kept beside each entry so that a bucket is searched without
// looking at the names of the other entries. The names of one bucket mostly
// differ near their end (the file's name, its directory): the hash mixes the
// length and the last sixteen bytes, and names alike in those are told apart
// by comparing them.
std::uint32_t HashOfName(std::string_view name) {
  std::size_t size = name.size();
  std::size_t lastSize = std::min<std::size_t>(size, 8);
  std::size_t beforeSize = std::min<std::size_t>(size - lastSize, 8);
  std::uint64_t last = WordOf(name, size - lastSize, lastSize);
  std::uint64_t before = WordOf(name, size - lastSize - beforeSize, beforeSize);
  std::uint64_t mixed = last ^ (before * 0x9E3779B97F4A7C15ULL) ^ size;
  mixed = (mixed ^ (mixed >> 33)) * 0xFF51AFD7ED558CCDULL;
  mixed = (mixed ^ (mixed >> 33)) * 0xC4CEB9FE1A85EC53ULL;
  return static_cast<std::uint32_t>(mixed ^ (mixed >> 33));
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
    BucketIndex& index = index_[static_cast<std::size_t>(bucket)];
    std::uint32_t hash = HashOfName(entry.Name);
    index.hashes.push_back(hash);
    ++index.endings[hash & 0xFF];
    index.byAge.clear();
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
  auto at = static_cast<std::size_t>(NameHash(name));
  std::vector<StatEntry>& bucket = buckets_[at];
  BucketIndex& index = index_[at];
  // The order of age holds only while every entry dated since it was made is
  // dated at its time.
  if (now != index.agedAt) index.byAge.clear();
  std::uint32_t hash = HashOfName(name);
  if (index.endings[hash & 0xFF] != 0) {
    for (std::size_t i = 0; i < bucket.size(); ++i) {
      if (index.hashes[i] == hash && bucket[i].Name == name) {
        bucket[i].LastTime = now;
        return &bucket[i];
      }
    }
  }
  try {
    if (bucket.size() < kBucketCapacity) {
      index.hashes.reserve(kBucketCapacity);  // so that the hash goes in once the entry has
      StatEntry& added = bucket.emplace_back(StatEntry{now, 0, std::string(name)});
      index.hashes.push_back(hash);
      ++index.endings[hash & 0xFF];
      index.byAge.clear();
      return &added;
    }
    std::size_t oldest = OldestOf(at, now);
    // The entry given up keeps its name's room for the new name: a failed
    // allocation leaves its name as it was.
    StatEntry& replaced = bucket[oldest];
    replaced.Name.assign(name);
    replaced.LastTime = now;
    replaced.Total = 0;
    --index.endings[index.hashes[oldest] & 0xFF];
    ++index.endings[hash & 0xFF];
    index.hashes[oldest] = hash;
    return &replaced;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The entry updated longest ago by unsigned age, the lowest index winning ties;
// a stamp later than now (the clock was set back) counts as the oldest of all.
// A run dates every entry it adds to with one time, and a log of many new names
// gives up entry after entry of a full bucket: so the entries are put in order
// of age once for that time. An entry dated since, given up or added to, is of
// that time now and no longer the oldest; the first in the order that is not is
// the oldest, and when every entry is of that time the first entry is.
std::size_t StatTable::OldestOf(std::size_t at, std::uint32_t now) {
  const std::vector<StatEntry>& bucket = buckets_[at];
  BucketIndex& index = index_[at];
  auto age = [&](std::size_t i) { return now - bucket[i].LastTime; };
  if (index.byAge.empty() || index.agedAt != now) {
    index.byAge.resize(bucket.size());
    for (std::size_t i = 0; i < bucket.size(); ++i) index.byAge[i] = static_cast<std::uint8_t>(i);
    std::sort(index.byAge.begin(), index.byAge.end(), [&](std::uint8_t a, std::uint8_t b) {
      return age(a) != age(b) ? age(a) > age(b) : a < b;
    });
    index.nextOldest = 0;
    index.agedAt = now;
  }
  while (index.nextOldest < index.byAge.size() && age(index.byAge[index.nextOldest]) == 0) ++index.nextOldest;
  return index.nextOldest < index.byAge.size() ? index.byAge[index.nextOldest] : 0;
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
  for (BucketIndex& index : index_) index = BucketIndex();
  damagedBytes_.reset();
}

}  // namespace taly
