// Rarest-byte search for fixed strings, one at a time or a set in one sweep.
#include "logscan/needle_search.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "logscan/vector_sweeps.h"

#if TALY_SSE2_SWEEPS
#include <immintrin.h>
#endif

namespace taly {
namespace {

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

// One needle as the sweep looks at it: its two anchor bytes and their positions
// in the needle.
struct Probe {
  char first;
  char second;
  std::size_t firstAt;
  std::size_t secondAt;
  const std::string* needle;
};

// Appends the needles that stand in the step at text (the step's offset in the
// block), by position and then by needle; bits holds, for each needle, one bit
// for each position of the step where both its anchors stand.
void TakeStep(const Probe* probes, const std::uint32_t* bits, std::size_t count, const char* text, std::size_t at,
              std::vector<NeedleHit>& hits) {
  std::uint32_t any = 0;
  for (std::size_t k = 0; k < count; ++k) any |= bits[k];
  for (; any != 0; any &= any - 1) {
    auto i = static_cast<std::size_t>(std::countr_zero(any));
    for (std::size_t k = 0; k < count; ++k) {
      if ((bits[k] >> i & 1) != 0 && StandsAt(*probes[k].needle, text + i)) hits.push_back(NeedleHit{at + i, k});
    }
  }
}

// The most needles whose anchors a sweep holds in registers; a larger set loads
// them at every step.
constexpr std::size_t kMostHeld = 6;

#if TALY_SSE2_SWEEPS
// Where both anchors of the probe stand in the 16 bytes at text, a byte of -1
// each, the anchors given repeated.
__m128i BothAt16(const char* text, const Probe& probe, __m128i first, __m128i second) {
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + probe.firstAt));
  __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + probe.secondAt));
  return _mm_and_si128(_mm_cmpeq_epi8(x, first), _mm_cmpeq_epi8(y, second));
}

// The sweep in steps of 16 bytes, with SSE2, which every x86-64 processor has.
// Count is the number of probes when it is known at compile time, else 0; bits
// has room for one word a probe.
template <std::size_t Count>
void SweepBy16(const std::vector<Probe>& all, const char* base, std::size_t end, std::uint32_t* bits,
               std::vector<NeedleHit>& hits) {
  constexpr std::size_t kStep = 16;
  constexpr std::size_t kHeld = Count == 0 ? 1 : Count;
  const std::size_t count = Count == 0 ? all.size() : Count;
  Probe probes[kHeld];
  __m128i first[kHeld];
  __m128i second[kHeld];
  for (std::size_t k = 0; Count != 0 && k < Count; ++k) {
    probes[k] = all[k];
    first[k] = _mm_set1_epi8(probes[k].first);
    second[k] = _mm_set1_epi8(probes[k].second);
  }
  const Probe* held = Count == 0 ? all.data() : probes;
  for (std::size_t at = 0; at < end; at += kStep) {
    const char* text = base + at;
    __m128i any = _mm_setzero_si128();
    if constexpr (Count != 0) {
#pragma GCC unroll 8
      for (std::size_t k = 0; k < Count; ++k) any = _mm_or_si128(any, BothAt16(text, held[k], first[k], second[k]));
    } else {
      for (std::size_t k = 0; k < count; ++k)
        any = _mm_or_si128(any, BothAt16(text, held[k], _mm_set1_epi8(held[k].first), _mm_set1_epi8(held[k].second)));
    }
    if (_mm_movemask_epi8(any) == 0) continue;
    for (std::size_t k = 0; k < count; ++k) {
      __m128i both = BothAt16(text, held[k], _mm_set1_epi8(held[k].first), _mm_set1_epi8(held[k].second));
      bits[k] = static_cast<std::uint32_t>(_mm_movemask_epi8(both));
    }
    TakeStep(held, bits, count, text, at, hits);
  }
}

#else
// The sweep in steps of 16 bytes, a byte at a time, where the processor has
// none of the vector instructions below.
template <std::size_t Count>
void SweepBy16(const std::vector<Probe>& all, const char* base, std::size_t end, std::uint32_t* bits,
               std::vector<NeedleHit>& hits) {
  constexpr std::size_t kStep = 16;
  for (std::size_t at = 0; at < end; at += kStep) {
    const char* text = base + at;
    std::uint32_t any = 0;
    for (std::size_t k = 0; k < all.size(); ++k) {
      const Probe& probe = all[k];
      std::uint32_t both = 0;
      for (std::size_t i = 0; i < kStep; ++i) {
        bool stands = text[i + probe.firstAt] == probe.first && text[i + probe.secondAt] == probe.second;
        both |= static_cast<std::uint32_t>(stands) << i;
      }
      bits[k] = both;
      any |= both;
    }
    if (any != 0) TakeStep(all.data(), bits, all.size(), text, at, hits);
  }
}

#endif

#if TALY_AVX2_SWEEPS
// The same in steps of 32 bytes, with AVX2, where the processor has it.
__attribute__((target("avx2"))) __m256i BothAt32(const char* text, const Probe& probe, __m256i first,
                                                 __m256i second) {
  __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + probe.firstAt));
  __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + probe.secondAt));
  return _mm256_and_si256(_mm256_cmpeq_epi8(x, first), _mm256_cmpeq_epi8(y, second));
}

template <std::size_t Count>
__attribute__((target("avx2"))) void SweepBy32(const std::vector<Probe>& all, const char* base, std::size_t end,
                                               std::uint32_t* bits, std::vector<NeedleHit>& hits) {
  constexpr std::size_t kStep = 32;
  constexpr std::size_t kHeld = Count == 0 ? 1 : Count;
  const std::size_t count = Count == 0 ? all.size() : Count;
  Probe probes[kHeld];
  __m256i first[kHeld];
  __m256i second[kHeld];
  for (std::size_t k = 0; Count != 0 && k < Count; ++k) {
    probes[k] = all[k];
    first[k] = _mm256_set1_epi8(probes[k].first);
    second[k] = _mm256_set1_epi8(probes[k].second);
  }
  const Probe* held = Count == 0 ? all.data() : probes;
  for (std::size_t at = 0; at < end; at += kStep) {
    const char* text = base + at;
    __m256i any = _mm256_setzero_si256();
    if constexpr (Count != 0) {
#pragma GCC unroll 8
      for (std::size_t k = 0; k < Count; ++k) any = _mm256_or_si256(any, BothAt32(text, held[k], first[k], second[k]));
    } else {
      for (std::size_t k = 0; k < count; ++k) {
        any = _mm256_or_si256(
            any, BothAt32(text, held[k], _mm256_set1_epi8(held[k].first), _mm256_set1_epi8(held[k].second)));
      }
    }
    if (_mm256_movemask_epi8(any) == 0) continue;
    for (std::size_t k = 0; k < count; ++k) {
      __m256i both = BothAt32(text, held[k], _mm256_set1_epi8(held[k].first), _mm256_set1_epi8(held[k].second));
      bits[k] = static_cast<std::uint32_t>(_mm256_movemask_epi8(both));
    }
    TakeStep(held, bits, count, text, at, hits);
  }
}

#else
// Without AVX2 the wider sweep is never chosen (CanSweep says so).
template <std::size_t Count>
void SweepBy32(const std::vector<Probe>& all, const char* base, std::size_t end, std::uint32_t* bits,
               std::vector<NeedleHit>& hits) {
  SweepBy16<Count>(all, base, end, bits, hits);
}

#endif

// A sweep for a number of probes known at compile time (0: any number).
using SweepFunction = void (*)(const std::vector<Probe>&, const char*, std::size_t, std::uint32_t*,
                               std::vector<NeedleHit>&);

template <std::size_t... Counts>
SweepFunction SweepFor(std::size_t count, bool by32, std::index_sequence<Counts...>) {
  SweepFunction chosen = by32 ? &SweepBy32<0> : &SweepBy16<0>;
  ((count == Counts + 1 ? (chosen = by32 ? &SweepBy32<Counts + 1> : &SweepBy16<Counts + 1>) : chosen), ...);
  return chosen;
}

std::size_t StepOf(NeedleSweep sweep) { return sweep == NeedleSweep::kSteps32 ? 32 : 16; }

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

bool CanSweep(NeedleSweep sweep) {
  switch (sweep) {
    case NeedleSweep::kSteps32:
#if TALY_AVX2_SWEEPS
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    default:
      return true;
  }
}

NeedleSet::NeedleSet(const std::vector<std::string>& needles, NeedleSweep sweep)
    : sweep_(sweep != NeedleSweep::kWidest       ? sweep
             : CanSweep(NeedleSweep::kSteps32) ? NeedleSweep::kSteps32
                                               : NeedleSweep::kSteps16) {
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
  const std::size_t step = StepOf(sweep_);
  std::size_t steps = bytes.size() >= reach_ + step ? (bytes.size() - reach_ - step) / step + 1 : 0;
  std::size_t stepsEnd = steps * step;
  FindInSteps(bytes, stepsEnd, hits);
  FindOneByOne(bytes, stepsEnd, hits);
}

void NeedleSet::FindInSteps(std::string_view bytes, std::size_t end, std::vector<NeedleHit>& hits) const {
  std::vector<Probe> probes;
  for (std::size_t k = 0; k < needles_.size(); ++k) {
    const Anchors& a = anchors_[k];
    probes.push_back(Probe{needles_[k][a.first], needles_[k][a.second], a.first, a.second, &needles_[k]});
  }
  std::vector<std::uint32_t> bits(probes.size());
  SweepFunction sweep = SweepFor(probes.size(), sweep_ == NeedleSweep::kSteps32, std::make_index_sequence<kMostHeld>());
  sweep(probes, bytes.data(), end, bits.data(), hits);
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
