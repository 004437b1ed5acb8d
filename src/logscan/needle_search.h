// Fast search of a block of log text for one fixed string. The block is swept
// with memchr for the string's rarest byte (as counted in a sample of the log),
// and only where that byte stands is the whole string compared.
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

// A few needles whose searches are tuned to the first block of text they meet.
class NeedleSet {
 public:
  // Empty needles are left out.
  explicit NeedleSet(const std::vector<std::string>& needles);

  // The searches, anchored on the bytes that are rarest in the first sample given.
  const std::vector<NeedleSearch>& Searches(std::string_view sample);

 private:
  std::vector<std::string> needles_;
  std::vector<NeedleSearch> searches_;
};

}  // namespace taly
