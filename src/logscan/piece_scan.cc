// Walking the chunks of a log line by line, or by a block search for hits.
#include "logscan/piece_scan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/line_text.h"
#include "config/piece_reader.h"

namespace taly {
namespace {

// The starts of the pieces that hold a needle, in order, each once.
std::vector<std::size_t> PiecesWithNeedles(std::string_view bytes, const std::vector<std::string>& needles) {
  std::vector<std::size_t> starts;
  for (const std::string& needle : needles) {
    for (std::size_t hit = bytes.find(needle); hit != std::string_view::npos;) {
      std::size_t start = PieceStartOf(bytes, hit);
      starts.push_back(start);
      hit = bytes.find(needle, std::max(hit + 1, PieceEndFrom(bytes, start)));
    }
  }
  if (needles.size() > 1) {
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  }
  return starts;
}

// The piece that holds the chunk's last byte that is not a line-end byte: every
// piece behind it is empty once stripped.
void RememberLastLine(const LogChunk& chunk, LogPosition& remembered) {
  std::size_t last = chunk.bytes.find_last_not_of(" \r\n\\");
  if (last == std::string_view::npos) return;
  std::size_t start = PieceStartOf(chunk.bytes, last);
  remembered.offset = chunk.offset + start;
  remembered.line.assign(chunk.bytes.substr(start, last + 1 - start));
}

bool IsWholePieceAt(std::string_view bytes, std::size_t at, std::string_view text) {
  if (PieceStartOf(bytes, at) != at) return false;
  std::size_t end = PieceEndFrom(bytes, at);
  if (at + text.size() > end) return false;
  std::string_view rest = bytes.substr(at + text.size(), end - at - text.size());
  return std::all_of(rest.begin(), rest.end(), IsLineEndByte);
}

}  // namespace

void ProcessChunkByLines(const LogChunk& chunk, LogLineHandler& handler, LogPosition& remembered) {
  PieceReader reader(chunk.bytes, kLogPiece);
  std::string line;
  for (std::size_t at = reader.Offset(); reader.Next(line); at = reader.Offset()) {
    StripLineEnd(line);
    if (!line.empty()) {
      remembered.offset = chunk.offset + at;
      remembered.line = line;
    }
    handler.Line(line);
  }
}

void ProcessChunkByHits(const LogChunk& chunk, LogLineHandler& handler, LogPosition& remembered) {
  for (std::size_t start : PiecesWithNeedles(chunk.bytes, handler.needles())) {
    std::string_view piece = chunk.bytes.substr(start, PieceEndFrom(chunk.bytes, start) - start);
    handler.Line(StripLineEndView(piece));
  }
  RememberLastLine(chunk, remembered);
}

std::optional<FoundPiece> LastEqualPieceByLines(const LogChunk& chunk, std::string_view text) {
  PieceReader reader(chunk.bytes, kLogPiece);
  std::string line;
  std::optional<FoundPiece> found;
  for (std::size_t at = reader.Offset(); reader.Next(line); at = reader.Offset()) {
    StripLineEnd(line);
    if (line == text) found = FoundPiece{chunk.offset + at, chunk.offset + reader.Offset()};
  }
  return found;
}

std::optional<FoundPiece> LastEqualPieceByHits(const LogChunk& chunk, std::string_view text) {
  std::optional<FoundPiece> found;
  if (text.empty() || IsLineEndByte(text.back())) return found;
  for (std::size_t hit = chunk.bytes.find(text); hit != std::string_view::npos; hit = chunk.bytes.find(text, hit + 1)) {
    if (!IsWholePieceAt(chunk.bytes, hit, text)) continue;
    found = FoundPiece{chunk.offset + hit, chunk.offset + PieceEndFrom(chunk.bytes, hit)};
  }
  return found;
}

}  // namespace taly
