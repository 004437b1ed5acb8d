// The BBS lister's rules for the lines of a list, shared by both runs that read
// lists.
#include "counters/list_entry.h"

#include <algorithm>

#include "counters/counter_field.h"
#include "lists/dos_name.h"
#include "lists/text_case.h"

namespace taly {
namespace {

bool EndsLineText(char c) { return c == ' ' || c == '\\' || c == '\r' || c == '\n'; }

// Where the text ends once the blanks and backslashes at its end are left out.
std::size_t StrippedEnd(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && EndsLineText(text[end - 1])) --end;
  return end;
}

}  // namespace

bool IsCommentLine(std::string_view content) {
  if (content.empty()) return true;
  auto first = static_cast<unsigned char>(content.front());
  return first <= ' ' || first == '-' || first >= 127;
}

bool IsContinuationLine(std::string_view content) {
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
bool PlainWrittenName(std::string_view content, std::string_view& name) {
  for (std::size_t end = 0; end < content.size(); ++end) {
    switch (content[end]) {
      case ' ':
      case '\t':
        name = content.substr(0, end);
        return true;
      case '\r':
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '[':
        return false;
      default:
        break;
    }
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
