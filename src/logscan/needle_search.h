// Fast search of a block of log text for fixed strings. For one string the block
// is swept with memchr for its rarest byte (as counted in a sample of the log),
// and only where that byte stands is the whole string compared. For a set of
// strings the block is swept once, 32 bytes a step where the processor has AVX2
// and 16 elsewhere, for two rare bytes of each string at their distance; only
// where both stand is the string compared.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace taly {

// How often each byte value occurs in a sample of text.
using ByteCounts = std::array<std::uint32_t, 256>;

// Counts the bytes of a sample.
ByteCounts CountBytes(std::string_view sample);

// Finds one fixed string in blocks of text.
class NeedleSearch {
 public:
  // Searches for needle (not empty), anchored on its byte that is rarest in counts.
  NeedleSearch(std::string_view needle, const ByteCounts& counts);

  // The first position at or after from where the needle stands, or npos.
  std::size_t Find(std::string_view bytes, std::size_t from) const;

  // The string searched for.
  const std::string& needle() const { return needle_; }

 private:
  bool StandsAt(const char* text) const;

  std::string needle_;
  std::size_t anchor_ = 0;
};

// Where one of the needles of a set stands in a block.
struct NeedleHit {
  std::size_t position = 0;
  std::size_t needle = 0;  // its index among the set's needles
};

// How a set's sweep steps through a block: as wide as the processor allows, or
// in steps of a given width (which tests choose, where the processor has it).
enum class NeedleSweep { kWidest, kSteps16, kSteps32 };

// Whether this processor can sweep in the given way.
bool CanSweep(NeedleSweep sweep);

// A few needles whose searches are tuned to the first block of text they meet.
class NeedleSet {
 public:
  // Empty needles are left out; sweep must be one CanSweep allows.
  explicit NeedleSet(const std::vector<std::string>& needles, NeedleSweep sweep = NeedleSweep::kWidest);

  // The searches, anchored on the bytes that are rarest in the first sample given.
  const std::vector<NeedleSearch>& Searches(std::string_view sample);

  // Every position of bytes where a needle stands, each with every needle that
  // stands there, by position and then by needle; the anchors are chosen from the
  // first bytes given.
  void FindAll(std::string_view bytes, std::vector<NeedleHit>& hits);

 private:
  // Two positions in a needle whose bytes are rare in the sample (the same one for
  // a needle of one byte).
  struct Anchors {
    std::size_t first = 0;
    std::size_t second = 0;
  };
  void ChooseAnchors(std::string_view sample);
  void FindInSteps(std::string_view bytes, std::size_t end, std::vector<NeedleHit>& hits) const;
  void FindOneByOne(std::string_view bytes, std::size_t from, std::vector<NeedleHit>& hits) const;

  NeedleSweep sweep_;  // never kWidest
  std::vector<std::string> needles_;
  std::vector<NeedleSearch> searches_;
  std::vector<Anchors> anchors_;
  std::size_t reach_ = 0;  // the length of the longest needle
};

}  // namespace taly
