// Block reading of a log. The scanner reads a log as a 512-byte line buffer
// would: a line longer than 511 characters arrives in pieces of 511, each a line
// of its own. The reader fetches large blocks and hands them out as chunks that
// hold only complete pieces; the last piece of the log is held back while it has
// no line end, since the program writing the log may still be writing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace taly {

inline constexpr std::size_t kLogPiece = 511;

// A run of complete pieces of a log, beginning where a piece begins, and the
// offset in the log of its first byte.
struct LogChunk {
  std::string_view bytes;
  std::uint64_t offset = 0;
};

// Hands out an open log, from a piece start on, as chunks of complete pieces.
class LogChunkReader {
 public:
  // Reads the open file in blocks of blockSize bytes (at least 1).
  LogChunkReader(platform::InputFile& file, std::size_t blockSize);

  // Moves to offset, which must be where a piece begins; false when the seek fails.
  bool Start(std::uint64_t offset);
  // The next chunk, valid until the next call; false at the end of the file, with
  // only the last piece without a line end left unread, or on a read error.
  bool Next(LogChunk& chunk);
  // Whether the last Start or Next stopped at a failed seek or read (the last
  // error says why) rather than at the end of the file.
  bool Failed() const { return failed_; }

 private:
  bool Fill();
  void DropHandedOut();

  platform::InputFile& file_;
  std::size_t blockSize_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::size_t handedOut_ = 0;
  std::uint64_t bufferOffset_ = 0;
  bool atEnd_ = true;
  bool failed_ = false;
};

// Reads at most limit bytes from where the file stands, into bytes (which ends up
// holding what was read); false when a read fails.
bool ReadUpTo(platform::InputFile& file, std::size_t limit, std::string& bytes);

// Reads the piece that begins at offset: at most 511 bytes, ending after the first
// line feed; false when the seek or the read fails.
bool ReadPieceAt(platform::InputFile& file, std::uint64_t offset, std::string& piece);

// Whether StripLineEnd removes this byte from the end of a line.
bool IsLineEndByte(char c);

// The text without its trailing line feeds, carriage returns, backslashes and blanks.
std::string_view StripLineEndView(std::string_view text);

// Where the piece that holds position pos of a chunk begins.
std::size_t PieceStartOf(std::string_view bytes, std::size_t pos);

// Where the piece that begins at start ends: after its line feed, 511 bytes on, or
// at the end of the bytes, whichever comes first.
std::size_t PieceEndFrom(std::string_view bytes, std::size_t start);

// Where the complete pieces of a buffer that begins at a piece start end: all but
// the last piece behind the last line feed, which may still grow.
std::size_t CompletePiecesEnd(std::string_view bytes);

}  // namespace taly
