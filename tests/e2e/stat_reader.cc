// A small, independent reader of the stat file layout for the end-to-end tests.
#include "e2e/stat_reader.h"

namespace taly::testing {
namespace {

// Reads count bytes at pos, lowest byte first, and moves pos past them: 2C 01 gives 0x2C + (0x01
// << 8) = 300. count may be at most 4, the width of value. Where too few bytes are left, pos and
// value stay unchanged.
bool Take(const std::string& bytes, std::size_t& pos, std::size_t count, std::uint32_t& value) {
  if (pos + count > bytes.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
  pos += count;
  return true;
}

}  // namespace

std::optional<std::map<std::string, std::uint16_t>> StatTotals(const std::string& bytes) {
  std::size_t pos = 0;
  std::uint32_t version = 0;
  if (!Take(bytes, pos, 4, version) || version != 7) return std::nullopt;
  std::map<std::string, std::uint16_t> totals;
  // An empty bucket is just its two count bytes, so the shortest whole file has 4 + 101 * 2 = 206
  // bytes.
  for (int bucket = 0; bucket < 101; ++bucket) {
    std::uint32_t count = 0;
    if (!Take(bytes, pos, 2, count)) return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t lastTime = 0, total = 0, length = 0, reserved = 0;
      if (!Take(bytes, pos, 4, lastTime) || !Take(bytes, pos, 2, total) || !Take(bytes, pos, 2, length) ||
          !Take(bytes, pos, 4, reserved) || pos + length > bytes.size())
        return std::nullopt;
      // A name that occurs twice keeps the later total.
      totals[bytes.substr(pos, length)] = static_cast<std::uint16_t>(total);
      pos += length;
    }
  }
  if (pos != bytes.size()) return std::nullopt;
  return totals;
}

}  // namespace taly::testing
