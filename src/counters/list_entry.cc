// The BBS lister's rules for the lines of a list, shared by both runs that read
// lists.
#include "counters/list_entry.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "counters/counter_field.h"
#include "lists/dos_name.h"
#include "lists/text_case.h"
#include "lists/word_chain.h"

namespace taly {
namespace {

bool EndsLineText(char c) { return c == ' ' || c == '\\' || c == '\r' || c == '\n'; }

// Where the text ends once the blanks and backslashes at its end are left out.
std::size_t StrippedEnd(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && EndsLineText(text[end - 1])) --end;
  return end;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kTopBits = kEveryByte << 7;

// The top bit set in each byte of word below c (c at most 0x80); a byte above
// the lowest one so marked may be marked falsely, the lowest never is.
constexpr std::uint64_t BelowMarks(std::uint64_t word, unsigned char c) {
  return (word - kEveryByte * c) & ~word & kTopBits;
}

// The same marks for the bytes of word that are c.
constexpr std::uint64_t EqualMarks(std::uint64_t word, unsigned char c) {
  return BelowMarks(word ^ (kEveryByte * c), 1);
}

// The same marks for the bytes that may end a plain name's first word or show
// that it is no plain name: every byte up to the blank (the blank, the tab and
// the CR among them), "*" and ":" (one bit apart), "/" and "?" (the same), "["
// and the backslash. The lowest byte marked is the first of them in word.
constexpr std::uint64_t NameStopMarks(std::uint64_t word) {
  std::uint64_t bit4 = word | (kEveryByte * 0x10);
  return BelowMarks(word, ' ' + 1) | EqualMarks(bit4, ':') | EqualMarks(bit4, '?') | EqualMarks(word, '[') |
         EqualMarks(word, '\\');
}

bool EndsPlainName(char c) { return c == ' ' || c == '\t'; }
bool EndsNoPlainName(char c) {
  return c == '\r' || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '[';
}

}  // namespace

bool IsCommentLine(std::string_view content) {
  if (content.empty()) return true;
  auto first = static_cast<unsigned char>(content.front());
  return first <= ' ' || first == '-' || first >= 127;
}

bool IsContinuationLine(std::string_view content) {
  if (!content.empty() && content[0] != ' ') return content[0] == '+';
  std::size_t first = content.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  if (first == 0) return content[0] == '+';
  return content[first] == '|' || content[first] == '+';
}

bool IsEntryLine(const ListLine& line, long lineNumber, const Settings& settings) {
  if (lineNumber <= settings.SkipLines || line.ReadsAsAtMostOneByte()) return false;
  return !IsCommentLine(line.content) && !IsContinuationLine(line.content);
}

std::string EntryMatchName(std::string_view content) {
  if (content.find('\r') != std::string_view::npos) return EntryMatchName(DosText(content));
  std::string_view word = content.substr(0, std::min(NameEnd(content), StrippedEnd(content)));
  return ToLowerAscii(BaseNameOf(word));
}

// With a blank or tab behind it, the word ends where NameEnd says; the end
// stripped of blanks and backslashes cannot reach into it, since its last
// byte is neither; without a separator or a drive it is its own base name.
// The bytes are passed over eight at a time up to the first that may stop the
// word, and looked at one by one from there.
bool PlainWrittenName(std::string_view content, std::string_view& name) {
  std::size_t at = 0;
  for (; at + 8 <= content.size(); at += 8) {
    std::uint64_t marks = NameStopMarks(WholeLittleEndianWord(content.data() + at));
    if (marks == 0) continue;
    at += static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    break;
  }
  for (; at < content.size(); ++at) {  // from the first byte marked on, one at a time
    if (EndsPlainName(content[at])) {
      name = content.substr(0, at);
      return true;
    }
    if (EndsNoPlainName(content[at])) return false;
  }
  return false;
}

std::string EntryOwnPath(std::string_view content) {
  std::string_view word = content.substr(0, std::min(NameEnd(content), StrippedEnd(content)));
  if (!IsRootedPath(word) || HasWildcard(word)) return std::string();
  std::optional<std::string> path = NormalizeDosName(ToLowerAscii(word));
  return path ? *path : std::string();
}

void HardSpaceToBlank(std::string& text) { std::replace(text.begin(), text.end(), '\xff', ' '); }

// Plain loops here, not find_first_of and find_last_of: they run for every
// entry line of a list, and those look up each byte in their set.
bool HasWildcard(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c == '*' || c == '?' || c == '['; });
}

std::string_view BaseNameOf(std::string_view path) {
  for (std::size_t i = path.size(); i-- > 0;) {
    if (path[i] == '\\' || path[i] == '/') return path.substr(i + 1);
  }
  if (path.size() >= 2 && path[1] == ':') return path.substr(2);
  return path;
}

bool IsRootedPath(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return true;
  return !name.empty() && (name[0] == '\\' || name[0] == '/');
}

}  // namespace taly
