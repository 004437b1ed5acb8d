// The lines a rewrite brought into a text, as hashes, and the search for them.
#include "lists/line_proof.h"

#include <algorithm>
#include <cstring>

#include "lists/fingerprint.h"

namespace taly {
namespace {

// How many differing lines are looked up in the old text at most, so that a
// text whose lines all moved costs a bounded number of searches.
constexpr std::size_t kMostCandidates = 4 * kMostProofLines;

// The line of text that starts at pos, without its LF and CRs, and where the
// next line starts (past the end of text after the last line), the step Lines takes.
std::string_view LineAt(std::string_view text, std::size_t pos, std::size_t& next) {
  std::size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  next = end + 1;
  std::string_view line = text.substr(pos, end - pos);
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Walks a text line by line; a line is given without its LF and CRs.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    line = LineAt(text_, pos_, pos_);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// How many bytes a and b have in common from their start, compared a block at
// a time: large blocks over the long stretches a rewrite leaves alike, small
// ones near the first difference.
std::size_t CommonPrefix(std::string_view a, std::string_view b) {
  std::size_t size = std::min(a.size(), b.size());
  std::size_t at = 0;
  for (std::size_t block : {std::size_t{1} << 14, std::size_t{256}}) {
    while (at + block <= size && std::memcmp(a.data() + at, b.data() + at, block) == 0) at += block;
  }
  while (at < size && a[at] == b[at]) ++at;
  return at;
}

// The lines of after that differ from the line at their place in before, up
// to kMostCandidates of them, in order. Where both texts agree byte for byte
// their lines agree pairwise, so such stretches are passed over whole.
std::vector<std::string_view> DifferingLines(std::string_view before, std::string_view after) {
  std::vector<std::string_view> differing;
  std::size_t old = 0, now = 0;  // where the next lines of before and after start
  while (differing.size() < kMostCandidates && now < after.size()) {
    if (old < before.size()) {
      std::size_t same = CommonPrefix(before.substr(old), after.substr(now));
      if (now + same == after.size() && old + same == before.size()) break;
      std::size_t lineFeed = same == 0 ? std::string_view::npos : after.rfind('\n', now + same - 1);
      std::size_t start = lineFeed == std::string_view::npos || lineFeed < now ? now : lineFeed + 1;
      old += start - now;
      now = start;
      if (now >= after.size()) break;
    }
    std::size_t nextNow = 0;
    std::string_view line = LineAt(after, now, nextNow);
    if (old < before.size()) {
      std::size_t nextOld = 0;
      std::string_view oldLine = LineAt(before, old, nextOld);
      old = nextOld;
      if (oldLine != line) differing.push_back(line);
    } else {
      differing.push_back(line);
    }
    now = nextNow;
  }
  return differing;
}

// A line's length and its first and last eight bytes, mixed: lines with
// different keys differ.
std::uint64_t QuickKey(std::string_view line) {
  std::uint64_t first = 0, last = 0;
  std::size_t n = std::min<std::size_t>(line.size(), sizeof first);
  if (n > 0) {
    std::memcpy(&first, line.data(), n);
    std::memcpy(&last, line.data() + line.size() - n, n);
  }
  return (first * 0x9e3779b97f4a7c15ull) ^ ((last + line.size()) * 0xc2b2ae3d27d4eb4full);
}

// Which of the lines stand in text as whole lines: one pass over text, where
// a line is compared with the lines sought only when its quick key is one of
// theirs (a list whose lines all have one length costs no compare a line).
std::vector<bool> HeldLines(std::string_view text, const std::vector<std::string_view>& lines) {
  std::vector<bool> held(lines.size(), false);
  constexpr int kKeyBits = 12;
  std::vector<std::uint64_t> keys(std::size_t{1} << (kKeyBits - 6), 0);  // bit k: some line's key starts with k
  auto slot = [](std::string_view line) { return QuickKey(line) >> (64 - kKeyBits); };
  for (std::string_view line : lines) keys[slot(line) >> 6] |= std::uint64_t{1} << (slot(line) & 63);
  std::size_t left = lines.size();
  Lines walk(text);
  std::string_view line;
  while (left > 0 && walk.Next(line)) {
    std::uint64_t k = slot(line);
    if ((keys[k >> 6] >> (k & 63) & 1) == 0) continue;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!held[i] && lines[i] == line) {
        held[i] = true;
        --left;
      }
    }
  }
  return held;
}

// The first kMostProofLines of the differing lines that are not empty and stand
// nowhere in before, each hash once.
std::vector<std::uint64_t> ProofOf(std::string_view before, const std::vector<std::string_view>& differing) {
  std::vector<bool> held = HeldLines(before, differing);
  std::vector<std::uint64_t> proof;
  for (std::size_t i = 0; i < differing.size() && proof.size() < kMostProofLines; ++i) {
    if (differing[i].empty() || held[i]) continue;
    std::uint64_t hash = Fnv1a64(differing[i]);
    if (std::find(proof.begin(), proof.end(), hash) == proof.end()) proof.push_back(hash);
  }
  return proof;
}

// Whether an edit brings or takes a line feed: lines of the text then no
// longer stand beside the lines of its base one for one.
bool MovesLines(std::string_view base, const TextEdit& edit) {
  return edit.bytes.find('\n') != std::string::npos || base.substr(edit.at, edit.length).find('\n') != std::string::npos;
}

// The line of base (from behind a line feed to the next one) that the edit
// from editAt on lies in: the edits add no line feed and take none, so that
// line stands beside the text's line at its place.
void LineAround(std::string_view base, std::size_t editAt, std::size_t editEnd, std::size_t& start,
                std::size_t& end) {
  std::size_t lineFeed = editAt == 0 ? std::string_view::npos : base.rfind('\n', editAt - 1);
  start = lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
  end = std::min(base.find('\n', editEnd), base.size());
}

std::string_view WithoutEndCrs(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::vector<std::uint64_t> LineProofOf(std::string_view before, std::string_view after) {
  return ProofOf(before, DifferingLines(before, after));
}

// The lines that DifferingLines finds: the lines of the text with an edit in
// them, each against the line of the base at its place, in order.
std::vector<std::uint64_t> LineProofOf(const SplicedText& text) {
  const std::string& base = text.Base();
  const std::vector<TextEdit>& edits = text.Edits();
  for (const TextEdit& edit : edits) {
    if (MovesLines(base, edit)) return LineProofOf(base, text.Joined());
  }
  std::vector<std::string> lines;  // the text's lines that differ, made from the base and the edits
  for (std::size_t k = 0; k < edits.size() && lines.size() < kMostCandidates;) {
    std::size_t start = 0, end = 0;
    LineAround(base, edits[k].at, edits[k].at + edits[k].length, start, end);
    std::string line;
    std::size_t from = start;
    for (; k < edits.size() && edits[k].at <= end; ++k) {
      line.append(base, from, edits[k].at - from).append(edits[k].bytes);
      from = edits[k].at + edits[k].length;
    }
    line.append(base, from, end - from);
    std::string_view now = WithoutEndCrs(line);
    if (now != WithoutEndCrs(std::string_view(base).substr(start, end - start))) lines.emplace_back(now);
  }
  std::vector<std::string_view> differing(lines.begin(), lines.end());
  return ProofOf(base, differing);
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
