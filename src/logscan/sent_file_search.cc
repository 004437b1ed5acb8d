// Finding and judging the name of a sent file in one log line.
#include "logscan/sent_file_search.h"

#include <algorithm>

#include "lists/text_case.h"

namespace taly {
namespace {

bool IsRejectedName(std::string_view base) {
  return std::find(RejectedNames.begin(), RejectedNames.end(), base) != RejectedNames.end();
}

bool IsRejectedExtension(std::string_view extension) {
  return std::any_of(RejectedExtensions.begin(), RejectedExtensions.end(),
                     [extension](std::string_view entry) { return extension.find(entry) != std::string_view::npos; });
}

}  // namespace

std::optional<SearchMatch> FirstSearchStringMatch(std::string_view line, const StringList& searchStrings) {
  for (const ListItem& item : searchStrings) {
    if (item.text.empty()) continue;
    std::size_t at = line.find(item.text);
    if (at != std::string_view::npos) return SearchMatch{at, item.text.size()};
  }
  return std::nullopt;
}

std::optional<std::string> NameAfterMatch(std::string_view line, const SearchMatch& match) {
  std::size_t blank = line.find(' ', match.position + match.length - 1);
  if (blank == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(blank + 1);
  std::string name(rest.substr(0, rest.find_first_of(" \n;")));
  LowerAsciiInPlace(name);
  return name;
}

NameVerdict JudgeSentName(const std::string& name, const StringList& ignorePaths, const platform::PathLimits& limits) {
  platform::PathParts parts = platform::SplitPath(name, limits);
  if (IsRejectedName(parts.base) || IsRejectedExtension(parts.extension)) return NameVerdict::Refused;
  if (IsIgnoredPath(parts.Folder(), ignorePaths)) return NameVerdict::Refused;
  return parts.extension == ".tic" ? NameVerdict::NotCounted : NameVerdict::Counted;
}

bool IsIgnoredPath(std::string_view folder, const StringList& ignorePaths) {
  if (folder.empty()) return false;
  for (const ListItem& item : ignorePaths) {
    if (item.text == folder) return true;
  }
  return false;
}

}  // namespace taly
