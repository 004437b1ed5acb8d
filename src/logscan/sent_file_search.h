// The sent-file search of one log line: which search string decides the line,
// the file name that follows the match, and the tests that refuse a name (words
// that such lines carry for other events, extensions of mail traffic, ignored
// directories).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lists/string_list.h"
#include "platform/path_parts.h"

namespace taly {

// Base names that stand where a file name would, in lines about other events.
inline constexpr std::array<std::string_view, 8> RejectedNames = {
    "xeniaqut", "transmitting", "too", "they", "resending", "timeout", "skipping", "end"};

// Beginnings of extensions of mail packets, bundles, requests and outbound files.
inline constexpr std::array<std::string_view, 18> RejectedExtensions = {
    ".out", ".cut", ".dut", ".hut", ".iut", ".rsp", ".rpt", ".req", ".su",
    ".mo",  ".tu",  ".we",  ".th",  ".fr",  ".sa",  ".pkt", ".qw",  ".zic"};

// Where a search string was found in a line, and its length.
struct SearchMatch {
  std::size_t position = 0;
  std::size_t length = 0;
};

// The first occurrence of the first search string, in list order, that the line
// holds (case-sensitive); empty search strings are passed over.
std::optional<SearchMatch> FirstSearchStringMatch(std::string_view line, const StringList& searchStrings);

// The lowercased word behind the first blank at or after the match's last
// character, cut at a blank, line feed or ";"; nothing when no blank follows.
std::optional<std::string> NameAfterMatch(std::string_view line, const SearchMatch& match);

enum class NameVerdict { Counted, NotCounted, Refused };

// Whether a lowercased name is refused, appended but not counted (".tic"), or
// counted; the name's parts are cut to the limits before every test.
NameVerdict JudgeSentName(const std::string& name, const StringList& ignorePaths, const platform::PathLimits& limits);

// Whether drive and directory (as in c:\mail\out\) equal an IgnorePath entry.
bool IsIgnoredPath(std::string_view folder, const StringList& ignorePaths);

}  // namespace taly
