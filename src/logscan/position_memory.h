// The position file beside each log (extension ".tly"): where the last non-empty
// line that a scan processed begins, and that line's text, so that the next scan
// reads only what was added behind it. Layout, little-endian: the offset (4
// bytes), the line's length n (4 bytes), the n bytes of the line; nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace taly {

// The remembered line of an empty memory; it matches no log line.
inline constexpr std::string_view kEmptyMemory = "CaNnOtbEmAtChEd!";
inline constexpr std::size_t kMaxRememberedLine = 511;
inline constexpr std::size_t kPositionHeader = 8;

// A remembered line and the offset in the log at which it begins.
struct LogPosition {
  std::uint64_t offset = 0;
  std::string line{kEmptyMemory};
};

enum class PositionFileRead {
  Read,        // the position was read
  Missing,     // no position file: the log has not been scanned before
  Unreadable,  // it exists but cannot be opened or read
  Damaged,     // its size does not fit its layout; the last error says so
};

// Reads a position file (denying others all access meanwhile). Only Read changes
// the position.
PositionFileRead ReadPositionFile(const std::string& path, LogPosition& position);

// Takes the position from the bytes of a position file; false (position left
// alone) unless they are exactly 8 + n bytes with n from 1 to 511.
bool ParsePositionFile(std::string_view bytes, LogPosition& position);

// The bytes of a position file; the offset is kept in its low 32 bits and the line
// is cut to 511 bytes.
std::string EncodePositionFile(const LogPosition& position);

// Whether a replacement file can replace the position file now: an existing
// entry of that name must open as a file, and a temporary file made beside it
// as the replacement makes one must take a whole position's bytes. The trial file is
// removed again and the position file is never touched; false with the last
// error saying why.
bool CanWritePositionFile(const std::string& path);

}  // namespace taly
