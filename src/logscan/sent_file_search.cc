// Finding and judging the name of a sent file in one log line.
#include "logscan/sent_file_search.h"

#include <algorithm>
#include <bit>
#include <cstdint>


namespace taly {
namespace {

bool IsRejectedName(std::string_view base) {
  return std::find(RejectedNames.begin(), RejectedNames.end(), base) != RejectedNames.end();
}

// A byte loop: the texts are a few bytes long and a library compare costs a call.
bool BeginsWith(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

// For each byte, the entries of RejectedExtensions whose second byte it is, one
// bit an entry.
constexpr std::array<std::uint32_t, 256> RejectedExtensionsBySecondByte() {
  std::array<std::uint32_t, 256> entries{};
  for (std::size_t k = 0; k < RejectedExtensions.size(); ++k) {
    entries[static_cast<unsigned char>(RejectedExtensions[k][1])] |= std::uint32_t{1} << k;
  }
  return entries;
}

constexpr std::array<std::uint32_t, 256> kRejectedBySecondByte = RejectedExtensionsBySecondByte();
static_assert(RejectedExtensions.size() <= 32, "one bit an entry");

// An extension holds one dot, at its start, and so does every entry: it contains
// an entry exactly when it begins with it. Only the entries that share its
// second byte can begin it.
bool IsRejectedExtension(std::string_view extension) {
  if (extension.size() < 2) return false;
  for (std::uint32_t entries = kRejectedBySecondByte[static_cast<unsigned char>(extension[1])]; entries != 0;
       entries &= entries - 1) {
    if (BeginsWith(extension, RejectedExtensions[static_cast<std::size_t>(std::countr_zero(entries))])) return true;
  }
  return false;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view Cut(std::string_view part, std::size_t limit) { return part.substr(0, limit); }

bool EndsName(char c) { return c == ' ' || c == '\n' || c == ';'; }

char LoweredAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

std::optional<SearchMatch> FirstSearchStringMatch(std::string_view line, const StringList& searchStrings) {
  for (const ListItem& item : searchStrings) {
    if (item.text.empty()) continue;
    std::size_t at = line.find(item.text);
    if (at != std::string_view::npos) return SearchMatch{at, item.text.size()};
  }
  return std::nullopt;
}

// Plain loops over the name's bytes: every sent-file line comes this way.
bool NameAfterMatch(std::string_view line, const SearchMatch& match, std::string& name) {
  std::size_t blank = line.find(' ', match.position + match.length - 1);
  if (blank == std::string_view::npos) return false;
  std::size_t end = blank + 1;
  while (end < line.size() && !EndsName(line[end])) ++end;
  name.assign(line.data() + blank + 1, end - blank - 1);
  for (char& c : name) c = LoweredAscii(c);
  return true;
}

NameParts SplitSentName(std::string_view name, const platform::PathLimits& limits) {
  std::size_t driveEnd = (name.size() >= 2 && name[1] == ':') ? 2 : 0;
  std::size_t nameStart = name.size();
  while (nameStart > driveEnd && !IsSeparator(name[nameStart - 1])) --nameStart;
  std::size_t dot = name.rfind('.');
  std::size_t extensionStart = (dot != std::string_view::npos && dot >= nameStart) ? dot : name.size();
  NameParts parts;
  parts.drive = name.substr(0, driveEnd);
  parts.directory = Cut(name.substr(driveEnd, nameStart - driveEnd), limits.directory);
  parts.base = Cut(name.substr(nameStart, extensionStart - nameStart), limits.base);
  parts.extension = Cut(name.substr(extensionStart), limits.extension);
  return parts;
}

NameVerdict JudgeSentName(std::string_view name, const StringList& ignorePaths, const platform::PathLimits& limits) {
  NameParts parts = SplitSentName(name, limits);
  if (IsRejectedName(parts.base) || IsRejectedExtension(parts.extension)) return NameVerdict::Refused;
  if (!ignorePaths.empty() && IsIgnoredPath(std::string(parts.drive).append(parts.directory), ignorePaths))
    return NameVerdict::Refused;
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
