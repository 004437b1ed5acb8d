// Little-endian reading and writing over byte ranges.
#include "lists/byte_cursor.h"

namespace taly {

std::uint64_t LittleEndianAt(std::string_view bytes, std::size_t offset, std::size_t width) {
  // The width is compared with what remains after offset, since offset + width could wrap round;
  // the test before it keeps that subtraction from wrapping.
  if (width > 8 || offset > bytes.size() || width > bytes.size() - offset) return 0;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // The cast stops a byte such as 0x95 from being sign-extended over the higher ones: 0x3a 0x95
    // gives 0x3a | 0x9500 = 0x953a.
    value |= std::uint64_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  }
  return value;
}

void AppendLittleEndian(std::string& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width && i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t ByteCursor::Little(std::size_t width) {
  if (width > 8 || !Has(width)) return 0;
  std::uint64_t value = LittleEndianAt(bytes_, offset_, width);
  offset_ += width;
  return value;
}

std::string_view ByteCursor::Take(std::size_t count) {
  std::string_view taken = bytes_.substr(offset_, count);
  offset_ += taken.size();
  return taken;
}

}  // namespace taly
