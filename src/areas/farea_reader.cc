// Bounds-checked reading of farea.dat records and their string heaps.
#include "areas/farea_reader.h"

#include <utility>

#include "lists/byte_cursor.h"
#include "lists/text_format.h"
#include "platform/files.h"

namespace taly {
namespace {

// Meant to be called only after HeapString has refused the offset: the second message is chosen by
// elimination, without searching for the NUL again.
std::string DescribeBadString(const char* what, std::string_view heap, std::uint16_t offset) {
  if (offset >= heap.size()) {
    return Format("%s at heap offset %u lies outside the %zu-byte string heap", what, unsigned{offset},
                  heap.size());
  }
  return Format("%s at heap offset %u has no terminating NUL", what, unsigned{offset});
}

// On success out is a view into heap and damage is left alone; on failure out is left alone.
bool TakeString(const char* what, std::string_view heap, std::uint16_t offset, std::string_view& out,
                std::string& damage) {
  std::optional<std::string_view> text = HeapString(heap, offset);
  if (!text) {
    damage = DescribeBadString(what, heap, offset);
    return false;
  }
  out = *text;
  return true;
}

// Reads exactly size bytes at the file's current position.
bool ReadExactly(platform::InputFile& file, std::string& bytes, std::size_t size) {
  // The buffer takes its full size before reading, so after a failure its length says nothing
  // about how many bytes arrived. A size of 0 succeeds without a read.
  bytes.resize(size);
  std::size_t done = 0;
  while (done < size) {
    long long n = file.Read(bytes.data() + done, size - done);
    // A short read just continues the loop; end of file or an error before size bytes is a
    // failure.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadExactlyAt(platform::InputFile& file, std::uint64_t offset, std::string& bytes, std::size_t size) {
  return file.Seek(offset) && ReadExactly(file, bytes, size);
}

}  // namespace

bool HasFareaSignature(std::string_view bytes) {
  return bytes.size() >= kFareaSignatureSize && LittleU32At(bytes, 0) == kFareaSignature;
}

FareaFixedPart ParseFixedPart(std::string_view bytes) {
  FareaFixedPart fixed;
  fixed.fixedLength = LittleU16At(bytes, 0);
  fixed.entryCount = LittleU16At(bytes, 2);
  fixed.heapLength = LittleU16At(bytes, 4);
  fixed.nameOffset = LittleU16At(bytes, 10);
  fixed.downloadOffset = LittleU16At(bytes, 12);
  fixed.filesBbsOffset = LittleU16At(bytes, 16);
  fixed.attribute = LittleU16At(bytes, 32);
  return fixed;
}

std::optional<std::string_view> HeapString(std::string_view heap, std::uint16_t offset) {
  if (offset >= heap.size()) return std::nullopt;
  // The search starts at offset itself, so an offset that points at a NUL gives an empty string,
  // which is a valid result and not the same as nullopt.
  std::size_t end = heap.find('\0', offset);
  if (end == std::string_view::npos) return std::nullopt;
  return heap.substr(offset, end - offset);
}

bool ReadAreaStrings(const FareaFixedPart& fixed, std::string_view heap, FareaStrings& strings,
                     std::string& damage) {
  // The && chain stops at the first bad string, so damage describes that one and the strings after
  // it are not set.
  return TakeString("the area name", heap, fixed.nameOffset, strings.name, damage) &&
         TakeString("the download directory", heap, fixed.downloadOffset, strings.downloadDir, damage) &&
         TakeString("the FILES.BBS path", heap, fixed.filesBbsOffset, strings.filesBbs, damage);
}

FareaWalker::Step FareaWalker::Next(FareaRecord& record) {
  // This test must come first: it keeps the unsigned subtraction below from wrapping. An image of
  // four bytes or fewer also ends here, as the walk starts after the signature.
  if (position_ >= image_.size()) return Step::End;
  if (image_.size() - position_ < kFareaFixedRead) return CutShort();
  // Zero means the length has not been taken yet. An accepted length is at least 64, so this runs
  // only until the first record passes.
  if (firstFixedLength_ == 0 && !TakeFirstFixedLength()) return Step::Damaged;
  record.offset = position_;
  record.fixed = ParseFixedPart(image_.substr(position_, kFareaFixedRead));
  // With a first L of 100 and 3 entries, the skip is 100 - 64 + 8 * 3 = 60 bytes, so the heap
  // begins 124 bytes after the record does.
  std::uint64_t heapStart = position_ + kFareaFixedRead + record.fixed.SkipBeforeHeap(firstFixedLength_);
  std::uint64_t heapEnd = heapStart + record.fixed.heapLength;
  if (heapEnd > image_.size()) return CutShort();
  record.heap = image_.substr(heapStart, record.fixed.heapLength);
  // Records lie back to back, so the end of this heap is the start of the next record.
  position_ = heapEnd;
  return Step::Record;
}

FareaWalker::Step FareaWalker::CutShort() {
  return Fail(Format("the record at offset %llu is cut short by the end of the file",
                     static_cast<unsigned long long>(position_)));
}

FareaWalker::Step FareaWalker::Fail(std::string damage) {
  damage_ = std::move(damage);
  // Jumping to the end makes the next call to Next return End, so a loop cannot meet the same
  // damage forever. CutShort builds its text from position_ before this changes it.
  position_ = image_.size();
  return Step::Damaged;
}

bool FareaWalker::TakeFirstFixedLength() {
  // Next has already checked that 64 bytes are left at position_, so the two bytes of L are there
  // to read.
  std::uint16_t length = LittleU16At(image_, position_);
  if (length < kFareaFixedRead) {
    Fail(Format("the first record's fixed part is %u bytes long, less than %zu", unsigned{length},
                kFareaFixedRead));
    return false;
  }
  firstFixedLength_ = length;
  return true;
}

bool ReadFareaRecordAt(const std::string& path, std::uint64_t offset, FareaFixedPart& fixed, std::string& heap) {
  platform::InputFile file;
  std::uint64_t size = 0;
  if (file.Open(path, platform::Share::DenyNone) != platform::OpenResult::Ok || !file.Size(size)) return false;
  // The order matters: offset >= size is ruled out before size - offset is computed, as the
  // unsigned difference would wrap. Offsets 0 to 3 fall inside the signature.
  if (offset < kFareaSignatureSize || offset >= size || size - offset < kFareaFixedRead) return false;
  std::string bytes;
  if (!ReadExactlyAt(file, offset, bytes, kFareaFixedRead)) return false;
  fixed = ParseFixedPart(bytes);
  // SkipBeforeHeap subtracts 64 from this length in unsigned arithmetic, so a smaller L has to be
  // refused before the call.
  if (fixed.fixedLength < kFareaFixedRead) return false;
  std::uint64_t heapStart = offset + kFareaFixedRead + fixed.SkipBeforeHeap(fixed.fixedLength);
  if (heapStart > size || size - heapStart < fixed.heapLength) return false;
  // heap is written only in this last step, whereas fixed may already have been overwritten when
  // the function returns false.
  return ReadExactlyAt(file, heapStart, heap, fixed.heapLength);
}

}  // namespace taly
