// Tests of block reading: whatever the block size, the chunks hold exactly the
// pieces that a 512-byte line buffer reads, less a last piece without line end.
#include "logscan/log_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/piece_reader.h"
#include "logscan/tricky_logs.h"
#include "support/test_files.h"

namespace taly {
namespace {

using Pieces = std::vector<std::pair<std::uint64_t, std::string>>;

void AppendPieces(std::string_view bytes, std::uint64_t offset, Pieces& pieces) {
  PieceReader reader(bytes, kLogPiece);
  std::string piece;
  for (std::size_t at = reader.Offset(); reader.Next(piece); at = reader.Offset())
    pieces.emplace_back(offset + at, piece);
}

// The pieces of the whole text, as a line buffer reads them from the start.
Pieces ExpectedPieces(const std::string& log) {
  Pieces pieces;
  AppendPieces(log, 0, pieces);
  if (!pieces.empty() && pieces.back().second.back() != '\n') pieces.pop_back();
  return pieces;
}

Pieces ChunkedPieces(const std::string& path, std::size_t blockSize) {
  platform::InputFile file;
  EXPECT_EQ(file.Open(path, platform::Share::DenyNone), platform::OpenResult::Ok);
  LogChunkReader reader(file, blockSize);
  Pieces pieces;
  EXPECT_TRUE(reader.Start(0));
  LogChunk chunk;
  while (reader.Next(chunk)) AppendPieces(chunk.bytes, chunk.offset, pieces);
  return pieces;
}

std::vector<std::string> AllTrickyLogs() {
  std::vector<std::string> logs = testing::HandMadeTrickyLogs();
  for (unsigned seed = 1; seed <= 12; ++seed) logs.push_back(testing::RandomTrickyLog(seed, 6000));
  return logs;
}

TEST(LogReader, ChunksHoldTheCompletePiecesForEveryBlockSize) {
  testing::TempDir dir;
  std::vector<std::string> logs = AllTrickyLogs();
  for (std::size_t i = 0; i < logs.size(); ++i) {
    std::string path = dir / ("log" + std::to_string(i));
    testing::WriteHostFile(path, logs[i]);
    Pieces expected = ExpectedPieces(logs[i]);
    for (std::size_t block : {1, 2, 7, 510, 511, 512, 1023, 4096, 1 << 20}) {
      EXPECT_EQ(ChunkedPieces(path, block), expected) << "log " << i << ", block " << block;
    }
  }
}

TEST(LogReader, StartsAtAnyPieceAndReadsOnePieceAt) {
  testing::TempDir dir;
  std::string log = std::string(600, 'a') + "\nshort\r\nlast";
  std::string path = dir / "log";
  testing::WriteHostFile(path, log);
  platform::InputFile file;
  ASSERT_EQ(file.Open(path, platform::Share::DenyNone), platform::OpenResult::Ok);
  std::string piece;
  const std::pair<std::uint64_t, std::string> cases[] = {
      {0, std::string(511, 'a')}, {511, std::string(89, 'a') + "\n"}, {601, "short\r\n"}, {608, "last"}, {612, ""},
  };
  for (const auto& [offset, expected] : cases) {
    ASSERT_TRUE(ReadPieceAt(file, offset, piece));
    EXPECT_EQ(piece, expected) << offset;
  }
  LogChunkReader reader(file, 4);
  ASSERT_TRUE(reader.Start(511));
  LogChunk chunk;
  std::string read;
  while (reader.Next(chunk)) read += chunk.bytes;
  EXPECT_EQ(read, std::string(89, 'a') + "\nshort\r\n");
}

TEST(LogReader, PieceHelpersFollowTheLineBuffer) {
  std::string bytes = std::string(1100, 'x') + "\nab\n";
  EXPECT_EQ(PieceStartOf(bytes, 0), 0u);
  EXPECT_EQ(PieceStartOf(bytes, 510), 0u);
  EXPECT_EQ(PieceStartOf(bytes, 511), 511u);
  EXPECT_EQ(PieceStartOf(bytes, 1100), 1022u);  // the line feed ends the third piece
  EXPECT_EQ(PieceStartOf(bytes, 1102), 1101u);
  EXPECT_EQ(PieceEndFrom(bytes, 1022), 1101u);
  EXPECT_EQ(CompletePiecesEnd(bytes), bytes.size());
  EXPECT_EQ(CompletePiecesEnd(std::string_view(bytes).substr(0, 1100)), 1022u);
  EXPECT_EQ(StripLineEndView("a b \\ \r\n"), "a b");
}

// Line feeds close to each other, at word bounds and at the text's start (or
// none there): the start of every position's piece against a walk back byte by
// byte.
TEST(LogReader, PieceStartIsBehindTheLastLineFeedBefore) {
  const std::string text = "\n" + std::string(7, 'x') + "\n\n" + std::string(15, 'y') + "\n" + std::string(1030, 'z') + "\nab";
  for (std::string_view bytes : {std::string_view(text), std::string_view(text).substr(1)}) {
    for (std::size_t pos = 0; pos <= bytes.size(); ++pos) {
      std::size_t lineStart = pos;
      while (lineStart > 0 && bytes[lineStart - 1] != '\n') --lineStart;
      EXPECT_EQ(PieceStartOf(bytes, pos), lineStart + (pos - lineStart) / kLogPiece * kLogPiece) << "at " << pos;
    }
  }
}

}  // namespace
}  // namespace taly
