// Decoding and encoding of the version-7 stat file. The decoder checks every
// length against the bytes actually present before it takes them.
#include "stats/stat_file_format.h"

#include "lists/byte_cursor.h"

namespace taly {
namespace {

constexpr std::size_t kEntryHeadSize = 12;

StatDecodeOutcome Damaged(std::string damage) { return {StatDecodeResult::kDamaged, std::move(damage)}; }

StatDecodeOutcome EndsEarly(const ByteCursor& cursor) {
  return Damaged("file ends early at byte " + std::to_string(cursor.offset() + cursor.left()));
}

// Reads one entry of a bucket and hands it to sink when it is complete.
StatDecodeOutcome DecodeEntry(ByteCursor& cursor, int bucket, const StatEntrySink& sink) {
  if (!cursor.Has(kEntryHeadSize)) return EndsEarly(cursor);
  StatEntry entry;
  entry.LastTime = static_cast<std::uint32_t>(cursor.Little(4));
  entry.Total = static_cast<std::uint16_t>(cursor.Little(2));
  std::size_t nameLength = cursor.Little(2);
  cursor.Little(4);  // reserved
  if (nameLength >= kStatNameLimit)
    return Damaged("name of " + std::to_string(nameLength) + " bytes in bucket " + std::to_string(bucket) +
                   " at byte " + std::to_string(cursor.offset() - kEntryHeadSize));
  if (!cursor.Has(nameLength)) return EndsEarly(cursor);
  entry.Name = std::string(cursor.Take(nameLength));
  sink(bucket, std::move(entry));
  return {};
}

StatDecodeOutcome DecodeBucket(ByteCursor& cursor, int bucket, const StatEntrySink& sink) {
  if (!cursor.Has(2)) return EndsEarly(cursor);
  std::size_t count = cursor.Little(2);
  if (count > StatTable::kBucketCapacity)
    return Damaged("bucket " + std::to_string(bucket) + " claims " + std::to_string(count) + " entries at byte " +
                   std::to_string(cursor.offset() - 2));
  for (std::size_t i = 0; i < count; ++i) {
    StatDecodeOutcome entry = DecodeEntry(cursor, bucket, sink);
    if (entry.result != StatDecodeResult::kWhole) return entry;
  }
  return {};
}

void EncodeEntry(const StatEntry& entry, std::string& out) {
  AppendLittleEndian(out, entry.LastTime, 4);
  AppendLittleEndian(out, entry.Total, 2);
  AppendLittleEndian(out, static_cast<std::uint32_t>(entry.Name.size()), 2);
  AppendLittleEndian(out, 0, 4);
  out.append(entry.Name);
}

}  // namespace

StatDecodeOutcome DecodeStatFile(std::string_view bytes, const StatEntrySink& sink) {
  ByteCursor cursor(bytes);
  // A file too short for its version is an old or foreign one, not a damaged one.
  if (!cursor.Has(4) || cursor.Little(4) != kStatFileVersion) return {StatDecodeResult::kOtherVersion, {}};
  for (int bucket = 0; bucket < StatTable::kBuckets; ++bucket) {
    StatDecodeOutcome outcome = DecodeBucket(cursor, bucket, sink);
    if (outcome.result != StatDecodeResult::kWhole) return outcome;
  }
  return {};
}

std::string EncodeStatFile(const std::array<std::vector<StatEntry>, StatTable::kBuckets>& buckets) {
  std::string out;
  AppendLittleEndian(out, kStatFileVersion, 4);
  for (const std::vector<StatEntry>& bucket : buckets) {
    AppendLittleEndian(out, static_cast<std::uint32_t>(bucket.size()), 2);
    for (const StatEntry& entry : bucket) EncodeEntry(entry, out);
  }
  return out;
}

}  // namespace taly
