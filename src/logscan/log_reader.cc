// Block reading of logs into chunks of complete 511-character pieces.
#include "logscan/log_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "lists/byte_words.h"

namespace taly {

LogChunkReader::LogChunkReader(platform::InputFile& file, std::size_t blockSize)
    : file_(file), blockSize_(std::max<std::size_t>(blockSize, 1)) {}

bool LogChunkReader::Start(std::uint64_t offset) {
  if (!buffer_) buffer_ = std::make_unique<char[]>(blockSize_ + kLogPiece);
  used_ = 0;
  handedOut_ = 0;
  bufferOffset_ = offset;
  failed_ = !file_.Seek(offset);
  atEnd_ = failed_;
  return !failed_;
}

bool LogChunkReader::Next(LogChunk& chunk) {
  DropHandedOut();
  while (!atEnd_ && Fill()) {
    std::size_t end = CompletePiecesEnd(std::string_view(buffer_.get(), used_));
    if (end == 0) continue;
    chunk.bytes = std::string_view(buffer_.get(), end);
    chunk.offset = bufferOffset_;
    handedOut_ = end;
    return true;
  }
  atEnd_ = true;
  return false;
}

// Reads one block behind what the buffer holds; false at the end or on an error,
// which failed_ then tells apart.
bool LogChunkReader::Fill() {
  std::size_t room = std::min(blockSize_, blockSize_ + kLogPiece - used_);
  long long got = file_.Read(buffer_.get() + used_, room);
  failed_ = got < 0;
  if (got <= 0) return false;
  used_ += static_cast<std::size_t>(got);
  return true;
}

// Moves the bytes not yet handed out (never more than one piece) to the front.
void LogChunkReader::DropHandedOut() {
  if (handedOut_ == 0) return;
  std::memmove(buffer_.get(), buffer_.get() + handedOut_, used_ - handedOut_);
  used_ -= handedOut_;
  bufferOffset_ += handedOut_;
  handedOut_ = 0;
}

bool ReadUpTo(platform::InputFile& file, std::size_t limit, std::string& bytes) {
  bytes.assign(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    long long n = file.Read(bytes.data() + got, limit - got);
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

bool ReadPieceAt(platform::InputFile& file, std::uint64_t offset, std::string& piece) {
  if (!file.Seek(offset) || !ReadUpTo(file, kLogPiece, piece)) return false;
  piece.resize(PieceEndFrom(piece, 0));
  return true;
}

bool IsLineEndByte(char c) { return c == '\n' || c == '\r' || c == '\\' || c == ' '; }

std::string_view StripLineEndView(std::string_view text) {
  while (!text.empty() && IsLineEndByte(text.back())) text.remove_suffix(1);
  return text;
}

namespace {

// Where the line that holds the byte before end begins: behind the last line
// feed before end, else at 0. A word a step, back from end.
std::size_t LineStartBefore(std::string_view bytes, std::size_t end) {
  constexpr std::uint64_t kFeeds = Repeated('\n');
  std::size_t at = end;
  for (; at >= kWordBytes; at -= kWordBytes) {
    std::uint64_t feeds = BytesEqual(LoadWord(bytes.data() + at - kWordBytes), kFeeds);
    if (feeds != 0) return at - kWordBytes + LastMarked(feeds) + 1;
  }
  while (at > 0 && bytes[at - 1] != '\n') --at;
  return at;
}

}  // namespace

std::size_t PieceStartOf(std::string_view bytes, std::size_t pos) {
  std::size_t lineStart = LineStartBefore(bytes, pos);
  return lineStart + (pos - lineStart) / kLogPiece * kLogPiece;
}

std::size_t PieceEndFrom(std::string_view bytes, std::size_t start) {
  std::size_t limit = std::min(bytes.size(), start + kLogPiece);
  const void* newline = std::memchr(bytes.data() + start, '\n', limit - start);
  if (newline == nullptr) return limit;
  return static_cast<std::size_t>(static_cast<const char*>(newline) - bytes.data()) + 1;
}

std::size_t CompletePiecesEnd(std::string_view bytes) {
  std::size_t newline = bytes.rfind('\n');
  std::size_t tailStart = newline == std::string_view::npos ? 0 : newline + 1;
  std::size_t tail = bytes.size() - tailStart;
  if (tail == 0) return bytes.size();
  return tailStart + (tail - 1) / kLogPiece * kLogPiece;
}

}  // namespace taly
