// Little-endian numbers in byte ranges, checked against the range's end: a cursor
// for formats read front to back (the stat file), reads at an offset for records
// found by position (farea.dat, farea.idx, maxfiles.idx), and the writing of such
// numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace taly {

// The unsigned number in the width bytes (1 to 8) at offset, least significant
// byte first; 0 when the bytes end before offset + width.
std::uint64_t LittleEndianAt(std::string_view bytes, std::size_t offset, std::size_t width);

// The 16-bit number at offset, as LittleEndianAt reads it.
inline std::uint16_t LittleU16At(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(LittleEndianAt(bytes, offset, 2));
}

// The 32-bit number at offset, as LittleEndianAt reads it.
inline std::uint32_t LittleU32At(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(LittleEndianAt(bytes, offset, 4));
}

// Appends value as width bytes (1 to 8), least significant first.
void AppendLittleEndian(std::string& out, std::uint64_t value, std::size_t width);

// Reads a byte range front to back; no read goes past its end.
class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}
  // The number of bytes read so far.
  std::size_t offset() const { return offset_; }
  // The number of bytes left.
  std::size_t left() const { return bytes_.size() - offset_; }
  // Whether count more bytes are left.
  bool Has(std::size_t count) const { return left() >= count; }
  // The little-endian number in the next width bytes (1 to 8), moved past; 0,
  // without moving, when fewer are left.
  std::uint64_t Little(std::size_t width);
  // The next count bytes (all that is left when fewer are), moved past.
  std::string_view Take(std::size_t count);

 private:
  std::string_view bytes_;
  std::size_t offset_ = 0;
};

}  // namespace taly
