// The lines a rewrite brought into a text, as hashes, and the search for them.
#include "lists/line_proof.h"

#include <algorithm>

#include "lists/fingerprint.h"

namespace taly {
namespace {

// How many differing lines are looked up in the old text at most, so that a
// text whose lines all moved costs a bounded number of searches.
constexpr std::size_t kMostCandidates = 4 * kMostProofLines;

// Walks a text line by line; a line is given without its LF and CRs.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Whether text holds line as a whole line.
bool HoldsLine(std::string_view text, std::string_view line) {
  for (std::size_t at = text.find(line); at != std::string_view::npos; at = text.find(line, at + 1)) {
    std::size_t end = at + line.size();
    bool starts = at == 0 || text[at - 1] == '\n';
    while (end < text.size() && text[end] == '\r') ++end;
    if (starts && (end == text.size() || text[end] == '\n')) return true;
  }
  return false;
}

}  // namespace

std::vector<std::uint64_t> LineProofOf(std::string_view before, std::string_view after) {
  std::vector<std::uint64_t> proof;
  Lines old(before), now(after);
  std::string_view oldLine, line;
  for (std::size_t candidates = 0; proof.size() < kMostProofLines && candidates < kMostCandidates && now.Next(line);) {
    bool hasOld = old.Next(oldLine);
    if (hasOld && oldLine == line) continue;
    ++candidates;
    if (line.empty() || HoldsLine(before, line)) continue;
    std::uint64_t hash = Fnv1a64(line);
    if (std::find(proof.begin(), proof.end(), hash) == proof.end()) proof.push_back(hash);
  }
  return proof;
}

bool ProofStands(const std::vector<std::uint64_t>& proof, std::string_view text) {
  if (proof.empty()) return false;
  Lines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    if (std::find(proof.begin(), proof.end(), Fnv1a64(line)) != proof.end()) return true;
  }
  return false;
}

}  // namespace taly
