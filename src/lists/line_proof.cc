// The lines a rewrite brought into a text, as hashes, and the search for them.
#include "lists/line_proof.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <cstring>

#include "lists/byte_words.h"
#include "lists/fingerprint.h"
#include "lists/word_chain.h"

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
  if (line.size() >= sizeof first) {  // two loads of a fixed size
    std::memcpy(&first, line.data(), sizeof first);
    std::memcpy(&last, line.data() + line.size() - sizeof last, sizeof last);
  } else if (!line.empty()) {
    std::memcpy(&first, line.data(), line.size());
    last = first;
  }
  return (first * 0x9e3779b97f4a7c15ull) ^ ((last + line.size()) * 0xc2b2ae3d27d4eb4full);
}

// Which of the lines sought stand among the lines it is shown: a line is
// compared only with the lines sought whose quick key is its own (a list whose
// lines all have one length costs no compare a line, and a line beside the one
// an edit made of it mostly one compare).
class LineSeeker {
 public:
  explicit LineSeeker(const std::vector<std::string_view>& lines)
      : lines_(lines), held_(lines.size(), false), left_(lines.size()) {
    keys_.reserve(lines.size());
    for (std::string_view line : lines) {
      std::uint64_t key = QuickKey(line);
      keys_.push_back(key);
      slots_[Slot(key) >> 6] |= std::uint64_t{1} << (Slot(key) & 63);
    }
  }
  // Looks at one line (without its LF and CRs).
  void Look(std::string_view line) {
    std::uint64_t key = QuickKey(line);
    std::uint64_t k = Slot(key);
    if ((slots_[k >> 6] >> (k & 63) & 1) != 0) Compare(line, key);
  }
  bool AllFound() const { return left_ == 0; }
  const std::vector<bool>& Held() const { return held_; }

 private:
  static constexpr int kKeyBits = 12;
  static std::uint64_t Slot(std::uint64_t key) { return key >> (64 - kKeyBits); }

  void Compare(std::string_view line, std::uint64_t key) {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (keys_[i] == key && !held_[i] && lines_[i] == line) {
        held_[i] = true;
        --left_;
      }
    }
  }

  const std::vector<std::string_view>& lines_;
  std::vector<std::uint64_t> keys_;  // QuickKey of each of lines_
  std::vector<bool> held_;
  std::size_t left_;
  std::uint64_t slots_[std::size_t{1} << (kKeyBits - 6)] = {};  // bit k: some line's key starts with k
};

// Which of the lines stand in text as whole lines, in one pass over text.
std::vector<bool> HeldLines(std::string_view text, const std::vector<std::string_view>& lines) {
  LineSeeker seeker(lines);
  Lines walk(text);
  std::string_view line;
  while (!seeker.AllFound() && walk.Next(line)) seeker.Look(line);
  return seeker.Held();
}

// The first kMostProofLines of the differing lines that are not empty and stand
// nowhere in before, each hash once.
std::vector<std::uint64_t> ProofOf(const std::vector<std::string_view>& differing, const std::vector<bool>& held) {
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

// The lines that DifferingLines finds in the text against its base: the
// lines of the text with an edit in them, each against the line of the base at
// its place, in order; none when an edit moves lines.
std::optional<std::vector<std::string>> EditedLines(const SplicedText& text) {
  const std::string& base = text.Base();
  const std::vector<TextEdit>& edits = text.Edits();
  for (const TextEdit& edit : edits) {
    if (MovesLines(base, edit)) return std::nullopt;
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
  return lines;
}

// Hands each line of the base, the last one too, to the seeker as the base's
// words go by: a word's line feeds end the lines in it.
class BaseLines {
 public:
  BaseLines(std::string_view base, LineSeeker& seeker) : base_(base), seeker_(seeker) {}
  void Word(const char* p, std::uint64_t word) {
    std::uint64_t found = BytesEqual(word, Repeated('\n'));
    while (found != 0) {
      auto at = static_cast<std::size_t>(p - base_.data()) + FirstMarked(found);
      LineEndsAt(at);
      found &= found - 1;
    }
  }
  // The bytes from from on, which no word held.
  void Rest(std::size_t from) {
    for (std::size_t at = base_.find('\n', from); at != std::string_view::npos; at = base_.find('\n', at + 1))
      LineEndsAt(at);
    if (start_ < base_.size()) seeker_.Look(WithoutEndCrs(base_.substr(start_)));
  }

 private:
  void LineEndsAt(std::size_t lineFeed) {
    seeker_.Look(WithoutEndCrs(base_.substr(start_, lineFeed - start_)));
    start_ = lineFeed + 1;
  }

  std::string_view base_;
  LineSeeker& seeker_;
  std::size_t start_ = 0;
};

}  // namespace

std::vector<std::uint64_t> LineProofOf(std::string_view before, std::string_view after) {
  std::vector<std::string_view> differing = DifferingLines(before, after);
  return ProofOf(differing, HeldLines(before, differing));
}

// The walk of the base for the lines sought goes with its hash, whose chain of
// multiplications leaves the processor room for it.
void FingerprintsAndLineProofOf(const SplicedText& text, Fingerprint& ofBase, Fingerprint& ofText,
                                std::vector<std::uint64_t>& proof) {
  const std::string& base = text.Base();
  std::optional<std::vector<std::string>> lines = EditedLines(text);
  if (!lines || lines->empty()) {
    FingerprintsOf(text, ofBase, ofText);
    proof = lines ? std::vector<std::uint64_t>() : LineProofOf(base, text.Joined());
    return;
  }
  std::vector<std::string_view> differing(lines->begin(), lines->end());
  LineSeeker seeker(differing);
  BaseLines baseLines(base, seeker);
  auto look = [&baseLines](const char* p, std::uint64_t word) { baseLines.Word(p, word); };
  WordChain a, b;
  std::string_view rest = base;
  text.ForEachPiece([&](std::string_view piece) { b.AddBesideWhole(piece, a, rest, look); });
  a.Add(rest, look);
  baseLines.Rest(base.size() / 8 * 8);
  ofBase = Fingerprint{true, a.Size(), a.Finish()};
  ofText = Fingerprint{true, b.Size(), b.Finish()};
  proof = ProofOf(differing, seeker.Held());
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
