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

// Nearly every name in a log is in this form already, which one scan tells.
bool IsNormalDosName(std::string_view name) {
  std::size_t start = HasDriveLetter(name) ? 2 : 0;
  char before = '\\';
  for (std::size_t i = start; i < name.size(); ++i) {
    char c = name[i];
    if (c == '/') return false;
    if (c == '\\' && before == '\\' && i > start) return false;
    if (c == '.' && before == '\\') {
      std::size_t end = name.find('\\', i);
      std::string_view part = name.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
      if (part == "." || part == "..") return false;
    }
    before = c;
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
