// Reads a text held in memory line by line into a buffer of 512 bytes: a line
// longer than 511 characters arrives in pieces, each handled as a line of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace taly {

class PieceReader {
 public:
  static constexpr std::size_t kPiece = 511;

  explicit PieceReader(std::string_view text, std::size_t piece = kPiece) : text_(text), piece_(piece) {}

  // The next piece, its line feed included when it has one; false at the end.
  bool Next(std::string& line);
  // Byte offset of the piece that Next will give.
  std::size_t Offset() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t piece_;
  std::size_t pos_ = 0;
};

}  // namespace taly
