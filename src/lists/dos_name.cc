// "." and ".." resolved inside a DOS path, the root never left.
#include "lists/dos_name.h"

#include <vector>

namespace taly {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool HasDriveLetter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  char c = path[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Nearly every name in a log is in this form already, which a search for its
// slashes and one for each of its backslashes tell.
bool IsNormalDosName(std::string_view name) {
  std::string_view rest = name.substr(HasDriveLetter(name) ? 2 : 0);
  if (rest.find('/') != std::string_view::npos) return false;
  for (std::size_t at = 0;;) {
    std::size_t end = rest.find('\\', at);
    std::string_view part = rest.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (part == "." || part == "..") return false;
    if (end == std::string_view::npos) break;
    if (end + 1 < rest.size() && rest[end + 1] == '\\') return false;
    at = end + 1;
  }
  return name.empty() || name.back() != '\\';
}

std::optional<std::string> NormalizeDosName(std::string_view name) {
  if (IsNormalDosName(name)) return std::string(name);
  std::size_t start = HasDriveLetter(name) ? 2 : 0;
  std::string result(name.substr(0, start));
  if (start < name.size() && IsSeparator(name[start])) result += '\\';
  std::vector<std::string_view> parts;
  for (std::size_t at = start; at <= name.size();) {
    std::size_t end = at;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view part = name.substr(at, end - at);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '\\';
    result += parts[i];
  }
  return result;
}

}  // namespace taly
