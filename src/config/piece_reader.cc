// Piecewise line reading, as a fixed 512-byte line buffer reads.
#include "config/piece_reader.h"

#include <algorithm>

namespace taly {

bool PieceReader::Next(std::string& line) {
  if (pos_ >= text_.size()) return false;
  std::size_t limit = std::min(text_.size(), pos_ + piece_);
  std::size_t newline = text_.find('\n', pos_);
  std::size_t end = (newline != std::string_view::npos && newline < limit) ? newline + 1 : limit;
  line.assign(text_.substr(pos_, end - pos_));
  pos_ = end;
  return true;
}

}  // namespace taly
