// Maximus's farea.dat as this program reads it: the signature, area records made
// of a fixed part, 8-byte entries and a string heap, and the 24-byte farea.idx
// records that point at them. Every length and offset is checked against the
// bytes actually read, so a damaged file gives a clear answer and no stray read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace taly {

// The first four bytes of every farea.dat, read as a little-endian value.
inline constexpr std::uint32_t kFareaSignature = 0x1A01953A;
inline constexpr std::size_t kFareaSignatureSize = 4;
// The part of a record's fixed part that is read; the rest of it is skipped.
inline constexpr std::size_t kFareaFixedRead = 64;
// Size of each entry between a record's fixed part and its heap.
inline constexpr std::size_t kFareaEntrySize = 8;
// farea.idx: one record of 24 bytes an area, its farea.dat offset at byte 20.
inline constexpr std::size_t kFareaIndexRecordSize = 24;
inline constexpr std::size_t kFareaIndexOffsetField = 20;

// The fields read from the first 64 bytes of an area record.
struct FareaFixedPart {
  std::uint16_t fixedLength = 0;  // L
  std::uint16_t entryCount = 0;   // N
  std::uint16_t heapLength = 0;   // H
  std::uint16_t nameOffset = 0;
  std::uint16_t downloadOffset = 0;
  std::uint16_t filesBbsOffset = 0;
  std::uint16_t attribute = 0;

  // Bytes between the 64 read bytes and the heap when the fixed part is
  // fixedLengthUsed long (at least 64).
  std::uint64_t SkipBeforeHeap(std::uint16_t fixedLengthUsed) const {
    return std::uint64_t{fixedLengthUsed} - kFareaFixedRead + kFareaEntrySize * entryCount;
  }
};

// The three strings of an area, as stored in its heap (views into the heap).
struct FareaStrings {
  std::string_view name;
  std::string_view downloadDir;
  std::string_view filesBbs;  // empty: files.bbs in the download directory
};

// Whether the bytes begin with the four signature bytes 3A 95 01 1A.
bool HasFareaSignature(std::string_view bytes);

// The fields of a fixed part; bytes must hold at least 64 bytes.
FareaFixedPart ParseFixedPart(std::string_view bytes);

// Whether an area with this attribute word is left out when the areas are loaded.
inline bool IsHiddenArea(std::uint16_t attribute) { return (attribute & 0xF000) != 0; }

// Whether an area with this attribute word keeps a date list.
inline bool IsDatelistArea(std::uint16_t attribute) { return (attribute & 0x00F0) == 0x0040; }

// The NUL-terminated string at offset in the heap, or nothing when the offset lies
// outside the heap or no NUL ends the string inside it.
std::optional<std::string_view> HeapString(std::string_view heap, std::uint16_t offset);

// The area's three heap strings; on failure names the first bad one in damage.
bool ReadAreaStrings(const FareaFixedPart& fixed, std::string_view heap, FareaStrings& strings,
                     std::string& damage);

// One area record found in a whole farea.dat image.
struct FareaRecord {
  std::uint64_t offset = 0;  // where the record begins in farea.dat
  FareaFixedPart fixed;
  std::string_view heap;  // a view into the image
};

// Walks the records of a whole farea.dat image from the first to the last. As
// Maximus writes every record with the same fixed length, the first record's L
// sizes the fixed part of every record.
class FareaWalker {
 public:
  // What Next found.
  enum class Step { Record, End, Damaged };

  // image is the whole file, signature included, and must outlive the walker.
  explicit FareaWalker(std::string_view image) : image_(image), position_(kFareaSignatureSize) {}

  // The next record, End after the last one, or Damaged (see Damage) when a
  // record is cut short or its fixed part is shorter than the 64 bytes read.
  Step Next(FareaRecord& record);
  // Where and how the image was found damaged.
  const std::string& Damage() const { return damage_; }

 private:
  Step CutShort();
  Step Fail(std::string damage);
  // Notes the first record's L; fails when it is shorter than the 64 bytes read.
  bool TakeFirstFixedLength();

  std::string_view image_;
  std::uint64_t position_;
  std::uint16_t firstFixedLength_ = 0;
  std::string damage_;
};

// Reads the one record that begins at offset in the farea.dat at path, as a
// lookup does: L and N from the record itself. False when the file cannot be
// opened, or the record is cut short or its fixed part is shorter than 64 bytes.
bool ReadFareaRecordAt(const std::string& path, std::uint64_t offset, FareaFixedPart& fixed, std::string& heap);

}  // namespace taly
