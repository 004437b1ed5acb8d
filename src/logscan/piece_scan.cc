// Walking the chunks of a log line by line, or by a block search for hits.
#include "logscan/piece_scan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/line_text.h"
#include "config/piece_reader.h"

namespace taly {
namespace {

// A piece of a chunk that holds a needle: where it begins, where the next one
// begins, and the needle of the lowest number that begins in it, where it first does.
struct PieceWithHit {
  std::size_t start = 0;
  std::size_t end = 0;
  NeedleHit first;
};

// Hands the piece's stripped text to the handler, with where its first needle stands.
void HandOver(std::string_view bytes, const PieceWithHit& piece, LogLineHandler& handler) {
  std::string_view text = StripLineEndView(bytes.substr(piece.start, piece.end - piece.start));
  handler.Line(text, FoundNeedle{piece.first.needle, piece.first.position - piece.start});
}

// Every piece that holds the start of a needle, in order, each once.
void HandOverPiecesWithHits(std::string_view bytes, const std::vector<NeedleHit>& hits, LogLineHandler& handler) {
  PieceWithHit piece;
  bool open = false;
  for (const NeedleHit& hit : hits) {
    if (open && hit.position < piece.end) {
      if (hit.needle < piece.first.needle) piece.first = hit;
      continue;
    }
    if (open) HandOver(bytes, piece, handler);
    piece.start = PieceStartOf(bytes, hit.position);
    piece.end = PieceEndFrom(bytes, piece.start);
    piece.first = hit;
    open = true;
  }
  if (open) HandOver(bytes, piece, handler);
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

void ProcessChunkByHits(const LogChunk& chunk, NeedleSet& needles, LogLineHandler& handler, LogPosition& remembered) {
  std::vector<NeedleHit> hits;
  needles.FindAll(chunk.bytes, hits);
  HandOverPiecesWithHits(chunk.bytes, hits, handler);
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

std::optional<FoundPiece> LastEqualPieceByHits(const LogChunk& chunk, NeedleSet& textNeedle, std::string_view text) {
  std::optional<FoundPiece> found;
  if (text.empty() || IsLineEndByte(text.back())) return found;
  const NeedleSearch& search = textNeedle.Searches(chunk.bytes).front();
  for (std::size_t hit = search.Find(chunk.bytes, 0); hit != std::string_view::npos;
       hit = search.Find(chunk.bytes, hit + 1)) {
    if (IsWholePieceAt(chunk.bytes, hit, text)) {
      found = FoundPiece{chunk.offset + hit, chunk.offset + PieceEndFrom(chunk.bytes, hit)};
    }
  }
  return found;
}

}  // namespace taly
