// Rarest-byte search for fixed strings, one at a time or a set in one sweep.
#include "logscan/needle_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace taly {
namespace {

// Sixteen bytes of text compared at once, in the compiler's vector extension
// (SSE2 instructions on x86-64). A comparison gives a mask of 0 or -1 a byte.
using Step = unsigned char __attribute__((vector_size(16)));
using Mask = signed char __attribute__((vector_size(16)));  // what a comparison of Steps gives
constexpr std::size_t kStep = sizeof(Step);

Step LoadStep(const char* text) {
  Step step;
  std::memcpy(&step, text, kStep);
  return step;
}

Step Repeated(char c) { return Step{} + static_cast<unsigned char>(c); }

// Whether any byte of one half of a mask is set, the halves in memory order.
bool AnyInHalf(const Mask& mask, std::size_t half) {
  std::uint64_t bits;
  std::memcpy(&bits, reinterpret_cast<const char*>(&mask) + half * 8, sizeof bits);
  return bits != 0;
}

// A byte loop: needles are short, and most candidates fail at their first bytes.
bool StandsAt(const std::string& needle, const char* text) {
  for (std::size_t i = 0; i < needle.size(); ++i) {
    if (text[i] != needle[i]) return false;
  }
  return true;
}

// The position in text whose byte is rarest in counts, other than skip; the
// first such position on ties.
std::size_t RarestPosition(std::string_view text, const ByteCounts& counts, std::size_t skip) {
  std::size_t best = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == skip) continue;
    bool rarer = best == text.size() ||
                 counts[static_cast<unsigned char>(text[i])] < counts[static_cast<unsigned char>(text[best])];
    if (rarer) best = i;
  }
  return best;
}

// One needle as the sweep looks at it: its two anchor bytes, each repeated over a
// step, and their positions in the needle.
struct Probe {
  Step first;
  Step second;
  std::size_t firstAt;
  std::size_t secondAt;
  const std::string* needle;

  // Where in the step that begins at text both anchors stand as in the needle.
  Mask At(const char* text) const {
    return (LoadStep(text + firstAt) == first) & (LoadStep(text + secondAt) == second);
  }
};

bool ComesBefore(const NeedleHit& a, const NeedleHit& b) {
  return a.position < b.position || (a.position == b.position && a.needle < b.needle);
}

// Appends the needles that stand where their anchors do in the step at text (the
// step's offset in the block), by position and then by needle.
void TakeStep(const std::vector<Probe>& probes, const char* text, std::size_t at, std::vector<NeedleHit>& hits) {
  std::size_t before = hits.size();
  for (std::size_t k = 0; k < probes.size(); ++k) {
    Mask mask = probes[k].At(text);
    for (std::size_t half = 0; half < 2; ++half) {
      if (!AnyInHalf(mask, half)) continue;
      for (std::size_t i = half * 8; i < half * 8 + 8; ++i) {
        if (mask[i] != 0 && StandsAt(*probes[k].needle, text + i)) hits.push_back(NeedleHit{at + i, k});
      }
    }
  }
  // A step rarely holds more than one hit.
  if (hits.size() - before > 1) std::sort(hits.begin() + static_cast<std::ptrdiff_t>(before), hits.end(), ComesBefore);
}

// Any of the needles' anchors standing in the step at text, for a number of
// needles known at compile time: written out needle by needle, so that the
// compiler keeps every anchor in a register.
template <std::size_t... K>
Mask AnchorsAt(const Probe* probes, const char* text, std::index_sequence<K...>) {
  return (probes[K].At(text) | ...);
}

// The same for any number of needles.
Mask AnchorsAt(const Probe* probes, std::size_t count, const char* text) {
  Mask any = {};
  for (std::size_t k = 0; k < count; ++k) any |= probes[k].At(text);
  return any;
}

// Count is the number of needles when it is known at compile time, else 0.
template <std::size_t Count>
Mask AnchorsAt(const Probe* probes, std::size_t count, const char* text) {
  if constexpr (Count == 0) {
    return AnchorsAt(probes, count, text);
  } else {
    return AnchorsAt(probes, text, std::make_index_sequence<Count>());
  }
}

template <std::size_t Count>
void Sweep(const std::vector<Probe>& all, const char* base, std::size_t end, std::vector<NeedleHit>& hits) {
  std::array<Probe, Count == 0 ? 1 : Count> local{};
  if constexpr (Count != 0) std::copy(all.begin(), all.end(), local.begin());
  const Probe* probes = Count == 0 ? all.data() : local.data();
  for (std::size_t at = 0; at < end; at += kStep) {
    Mask any = AnchorsAt<Count>(probes, all.size(), base + at);
    if (AnyInHalf(any, 0) || AnyInHalf(any, 1)) TakeStep(all, base + at, at, hits);
  }
}

}  // namespace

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

bool NeedleSearch::StandsAt(const char* text) const { return taly::StandsAt(needle_, text); }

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

void NeedleSet::ChooseAnchors(std::string_view sample) {
  ByteCounts counts = CountBytes(sample);
  for (const std::string& needle : needles_) {
    Anchors anchors;
    anchors.first = RarestPosition(needle, counts, needle.size());
    anchors.second = needle.size() == 1 ? anchors.first : RarestPosition(needle, counts, anchors.first);
    anchors_.push_back(anchors);
    reach_ = std::max(reach_, needle.size());
  }
}

void NeedleSet::FindAll(std::string_view bytes, std::vector<NeedleHit>& hits) {
  hits.clear();
  if (needles_.empty()) return;
  if (anchors_.empty()) ChooseAnchors(bytes);
  // A step may start where every anchor it loads and every needle it may find
  // lie within the bytes; the positions behind the last one are taken one by one.
  std::size_t steps = bytes.size() >= reach_ + kStep ? (bytes.size() - reach_ - kStep) / kStep + 1 : 0;
  std::size_t stepsEnd = steps * kStep;
  FindInSteps(bytes, stepsEnd, hits);
  FindOneByOne(bytes, stepsEnd, hits);
}

void NeedleSet::FindInSteps(std::string_view bytes, std::size_t end, std::vector<NeedleHit>& hits) const {
  std::vector<Probe> probes;
  for (std::size_t k = 0; k < needles_.size(); ++k) {
    const Anchors& a = anchors_[k];
    probes.push_back(Probe{Repeated(needles_[k][a.first]), Repeated(needles_[k][a.second]), a.first, a.second,
                           &needles_[k]});
  }
  switch (probes.size()) {
    case 1:
      return Sweep<1>(probes, bytes.data(), end, hits);
    case 2:
      return Sweep<2>(probes, bytes.data(), end, hits);
    case 3:
      return Sweep<3>(probes, bytes.data(), end, hits);
    case 4:
      return Sweep<4>(probes, bytes.data(), end, hits);
    case 5:
      return Sweep<5>(probes, bytes.data(), end, hits);
    case 6:  // three mailer strings, the BBS's own and the two upload words
      return Sweep<6>(probes, bytes.data(), end, hits);
    default:
      return Sweep<0>(probes, bytes.data(), end, hits);
  }
}

void NeedleSet::FindOneByOne(std::string_view bytes, std::size_t from, std::vector<NeedleHit>& hits) const {
  for (std::size_t at = from; at < bytes.size(); ++at) {
    for (std::size_t k = 0; k < needles_.size(); ++k) {
      if (needles_[k].size() <= bytes.size() - at && StandsAt(needles_[k], bytes.data() + at))
        hits.push_back(NeedleHit{at, k});
    }
  }
}

}  // namespace taly
