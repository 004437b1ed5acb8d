// Decoding and encoding of the version-7 stat file. The decoder checks every
// length against the bytes actually present before it takes them.
#include "stats/stat_file_format.h"

namespace taly {
namespace {

constexpr std::size_t kEntryHeadSize = 12;

// Little-endian reads from a byte range that refuse to go past its end.
class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}
  std::size_t offset() const { return offset_; }
  std::size_t left() const { return bytes_.size() - offset_; }
  bool Has(std::size_t count) const { return left() >= count; }
  std::uint32_t Little(std::size_t width);
  std::string_view Take(std::size_t count);

 private:
  std::string_view bytes_;
  std::size_t offset_ = 0;
};

// Reads width bytes (the caller checked Has(width)) as an unsigned number.
std::uint32_t ByteCursor::Little(std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[offset_ + i])) << (8 * i);
  offset_ += width;
  return value;
}

std::string_view ByteCursor::Take(std::size_t count) {
  std::string_view taken = bytes_.substr(offset_, count);
  offset_ += count;
  return taken;
}

StatDecodeOutcome Damaged(std::string damage) { return {StatDecodeResult::kDamaged, std::move(damage)}; }

StatDecodeOutcome EndsEarly(const ByteCursor& cursor) {
  return Damaged("file ends early at byte " + std::to_string(cursor.offset() + cursor.left()));
}

// Reads one entry of a bucket and hands it to sink when it is complete.
StatDecodeOutcome DecodeEntry(ByteCursor& cursor, int bucket, const StatEntrySink& sink) {
  if (!cursor.Has(kEntryHeadSize)) return EndsEarly(cursor);
  StatEntry entry;
  entry.LastTime = cursor.Little(4);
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

void PutLittle(std::string& out, std::uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void EncodeEntry(const StatEntry& entry, std::string& out) {
  PutLittle(out, entry.LastTime, 4);
  PutLittle(out, entry.Total, 2);
  PutLittle(out, static_cast<std::uint32_t>(entry.Name.size()), 2);
  PutLittle(out, 0, 4);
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
  PutLittle(out, kStatFileVersion, 4);
  for (const std::vector<StatEntry>& bucket : buckets) {
    PutLittle(out, static_cast<std::uint32_t>(bucket.size()), 2);
    for (const StatEntry& entry : bucket) EncodeEntry(entry, out);
  }
  return out;
}

}  // namespace taly
