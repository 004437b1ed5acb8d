// The two ways of walking a chunk of a log. By lines: every piece is stripped,
// remembered when not empty and handed to the line handler, the plain reference.
// By hits: the chunk is searched for the handler's needles and only the pieces
// that hold one are handed over, and the remembered line is found from the
// chunk's end; the outcome is the same, at the speed of a block search.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "logscan/log_line_handler.h"
#include "logscan/log_reader.h"
#include "logscan/needle_search.h"
#include "logscan/position_memory.h"

namespace taly {

// Hands every piece of the chunk to the handler in order; each non-empty one
// becomes the remembered line.
void ProcessChunkByLines(const LogChunk& chunk, LogLineHandler& handler, LogPosition& remembered);

// The same outcome as ProcessChunkByLines, by a block search for the needles of
// the handler (the same set, chunk after chunk).
void ProcessChunkByHits(const LogChunk& chunk, NeedleSet& needles, LogLineHandler& handler, LogPosition& remembered);

// A piece of the log: where it begins and where the next one begins.
struct FoundPiece {
  std::uint64_t offset = 0;
  std::uint64_t end = 0;
};

// The last piece of the chunk whose stripped text equals text, if any.
std::optional<FoundPiece> LastEqualPieceByLines(const LogChunk& chunk, std::string_view text);

// The same outcome as LastEqualPieceByLines, by a block search for the text
// (which textNeedle holds, chunk after chunk).
std::optional<FoundPiece> LastEqualPieceByHits(const LogChunk& chunk, NeedleSet& textNeedle, std::string_view text);

}  // namespace taly
