// Rarest-byte search for fixed strings.
#include "logscan/needle_search.h"

#include <cstring>

namespace taly {

ByteCounts CountBytes(std::string_view sample) {
  ByteCounts counts{};
  for (char c : sample) ++counts[static_cast<unsigned char>(c)];
  return counts;
}

NeedleSearch::NeedleSearch(std::string_view needle, const ByteCounts& counts) : needle_(needle) {
  for (std::size_t i = 1; i < needle_.size(); ++i) {
    if (counts[static_cast<unsigned char>(needle_[i])] < counts[static_cast<unsigned char>(needle_[anchor_])])
      anchor_ = i;
  }
}

// A byte loop: needles are short, and most candidates fail at their first bytes.
bool NeedleSearch::StandsAt(const char* text) const {
  for (std::size_t i = 0; i < needle_.size(); ++i) {
    if (text[i] != needle_[i]) return false;
  }
  return true;
}

std::size_t NeedleSearch::Find(std::string_view bytes, std::size_t from) const {
  if (from > bytes.size() || needle_.size() > bytes.size() - from) return std::string_view::npos;
  const char* base = bytes.data();
  const char anchor = needle_[anchor_];
  std::size_t pos = from + anchor_;
  const std::size_t last = bytes.size() - needle_.size() + anchor_;
  while (pos <= last) {
    const void* hit = std::memchr(base + pos, anchor, last + 1 - pos);
    if (hit == nullptr) break;
    std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
    if (StandsAt(base + at - anchor_)) return at - anchor_;
    pos = at + 1;
  }
  return std::string_view::npos;
}

NeedleSet::NeedleSet(const std::vector<std::string>& needles) {
  for (const std::string& needle : needles) {
    if (!needle.empty()) needles_.push_back(needle);
  }
}

const std::vector<NeedleSearch>& NeedleSet::Searches(std::string_view sample) {
  if (searches_.empty() && !needles_.empty()) {
    ByteCounts counts = CountBytes(sample);
    for (const std::string& needle : needles_) searches_.emplace_back(needle, counts);
  }
  return searches_;
}

}  // namespace taly
