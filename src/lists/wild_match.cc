// Wildcard matching over byte strings: the items "?", bracketed sets and plain
// bytes, walked by the shared backtracking over "*".
#include "lists/wild_match.h"

#include <string>

#include "lists/text_case.h"
#include "platform/star_match.h"

namespace taly {
namespace {

// Reads the set that starts behind "[" at pattern[pos]. Gives whether c is a member
// and, in end, the position behind the closing "]"; false in closed when the
// pattern ends before the set is closed.
bool SetContains(std::string_view pattern, std::size_t pos, unsigned char c, std::size_t& end, bool& closed) {
  bool member = false;
  bool haveLast = false;
  unsigned char last = 0;
  closed = false;
  bool first = true;
  while (pos < pattern.size()) {
    if (!first && pattern[pos] == ']') {
      end = pos + 1;
      closed = true;
      return member;
    }
    unsigned char item = static_cast<unsigned char>(pattern[pos]);
    if (item == '-' && haveLast && pos + 1 < pattern.size()) {
      unsigned char high = static_cast<unsigned char>(pattern[pos + 1]);
      if (c >= last && c <= high) member = true;
      pos += 2;
    } else {
      if (c == item) member = true;
      last = item;
      haveLast = true;
      pos += 1;
    }
    first = false;
  }
  return false;
}

// Whether the element at pattern[p] ("?", a set or a plain byte; never "*")
// takes the character c; on success p moves behind the element.
bool ElementTakes(std::string_view pattern, std::size_t& p, char c) {
  if (pattern[p] == '[') {
    std::size_t end = 0;
    bool closed = false;
    bool member = SetContains(pattern, p + 1, static_cast<unsigned char>(c), end, closed);
    if (!closed || !member) return false;
    p = end;
    return true;
  }
  if (pattern[p] != '?' && pattern[p] != c) return false;
  ++p;
  return true;
}

}  // namespace

bool WildMatch(std::string_view pattern, std::string_view name) {
  return platform::StarMatch(pattern, name,
                             [pattern](std::size_t& p, char c) { return ElementTakes(pattern, p, c); });
}

bool MatchesAnyPattern(const StringList& patterns, std::string_view name) {
  for (const ListItem& item : patterns) {
    if (WildMatch(ToUpperAscii(item.text), name)) return true;
  }
  return false;
}

}  // namespace taly
