// The backtracking walk that the wildcard matchers share: the pattern is walked
// against the name, and a mismatch goes back to the last "*" seen, which then
// takes one more byte. Every item but "*" takes exactly one byte, so trying the
// last star's every extension finds any match there is, in time proportional to
// the product of the two lengths and with constant stack.
#pragma once

#include <cstddef>
#include <string_view>

namespace taly::platform {

// True when the whole name fits the whole pattern. itemTakes(p, byte) says
// whether the pattern item at p (never "*", p before the pattern's end) takes
// the name's byte, and on true moves p behind the item.
template <typename ItemTakes>
bool StarMatch(std::string_view pattern, std::string_view name, ItemTakes itemTakes) {
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t afterStar = kNoStar;  // the pattern behind the last "*" seen
  std::size_t starTakesUpTo = 0;    // the name position where that star's take ends
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      afterStar = ++p;
      starTakesUpTo = n;
    } else if (p < pattern.size() && itemTakes(p, name[n])) {
      ++n;
    } else if (afterStar == kNoStar) {
      return false;
    } else {
      p = afterStar;
      n = ++starTakesUpTo;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace taly::platform
