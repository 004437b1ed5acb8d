// Recursive wildcard matching over byte strings.
#include "lists/wild_match.h"

#include <string>

#include "lists/text_case.h"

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

bool Match(std::string_view pattern, std::size_t p, std::string_view name, std::size_t n) {
  for (;;) {
    if (n == name.size()) {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      return p == pattern.size();
    }
    if (p == pattern.size()) return false;
    char pc = pattern[p];
    if (pc == '*') {
      if (Match(pattern, p + 1, name, n)) return true;
      ++n;  // the star takes one more character
      continue;
    }
    if (pc == '[') {
      std::size_t end = 0;
      bool closed = false;
      bool member = SetContains(pattern, p + 1, static_cast<unsigned char>(name[n]), end, closed);
      if (!closed || !member) return false;
      p = end;
      ++n;
      continue;
    }
    if (pc != '?' && pc != name[n]) return false;
    ++p;
    ++n;
  }
}

}  // namespace

bool WildMatch(std::string_view pattern, std::string_view name) { return Match(pattern, 0, name, 0); }

bool MatchesAnyPattern(const StringList& patterns, std::string_view name) {
  for (const ListItem& item : patterns) {
    if (WildMatch(ToUpperAscii(item.text), name)) return true;
  }
  return false;
}

}  // namespace taly
