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
inline constexpr std::array<std::string_view, 8> RejectedNames = {"xeniaqut",  "transmitting", "too",      "they",
                                                                  "resending", "timeout",      "skipping", "end"};

// Beginnings of extensions of mail packets, bundles, requests and outbound files.
inline constexpr std::array<std::string_view, 18> RejectedExtensions = {".out", ".cut", ".dut", ".hut", ".iut", ".rsp",
                                                                        ".rpt", ".req", ".su",  ".mo",  ".tu",  ".we",
                                                                        ".th",  ".fr",  ".sa",  ".pkt", ".qw",  ".zic"};

// Where a search string was found in a line, and its length.
struct SearchMatch {
  std::size_t position = 0;
  std::size_t length = 0;
};

// The first occurrence of the first search string, in list order, that the line
// holds (case-sensitive); empty search strings are passed over.
std::optional<SearchMatch> FirstSearchStringMatch(std::string_view line, const StringList& searchStrings);

// Puts into name the lowercased word behind the first blank at or after the
// match's last character, cut at a blank, line feed or ";"; false when no blank
// follows.
bool NameAfterMatch(std::string_view line, const SearchMatch& match, std::string& name);

// The four parts of a name, as views into it.
struct NameParts {
  std::string_view drive;      // "c:" when the second character is a colon
  std::string_view directory;  // up to and including the last backslash or slash
  std::string_view base;
  std::string_view extension;  // from the last dot behind the directory, dot included
};

// Splits a name as platform::SplitPath does, each part cut to its limit, without
// copying: the scanner splits every name it finds.
NameParts SplitSentName(std::string_view name, const platform::PathLimits& limits);

enum class NameVerdict { Counted, NotCounted, Refused };

// Whether a lowercased name is refused, appended but not counted (".tic"), or
// counted; the name's parts are cut to the limits before every test.
NameVerdict JudgeSentName(std::string_view name, const StringList& ignorePaths, const platform::PathLimits& limits);

// Whether drive and directory (as in c:\mail\out\) equal an IgnorePath entry.
bool IsIgnoredPath(std::string_view folder, const StringList& ignorePaths);

}  // namespace taly
