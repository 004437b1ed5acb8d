// Which lines of a FILES.BBS list are file entries, read the way the BBS's own file
// lister reads them, and the name an entry gives its file.
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "counters/list_text.h"

namespace taly {

// Whether a line is a comment for the BBS's lister: its first byte is a blank or
// below (a tab, a control character, an empty line), a "-", or 127 and above
// (box art and headers in the BBS's character set).
bool IsCommentLine(std::string_view content);

// Whether a line continues the description above it: it begins with "+", or with
// blanks followed by "|" or "+".
bool IsContinuationLine(std::string_view content);

// Whether a line is a file entry that both runs look at: past the first SkipLines
// lines, longer than one character counting its line end, and neither a comment
// nor a continuation (decided on the line as read, before hard spaces go).
bool IsEntryLine(const ListLine& line, long lineNumber, const Settings& settings);

// The name an entry's file is matched by, lowered: the first word (up to the first
// blank or tab) of the line's text (its CRs dropped, the blanks and backslashes
// at its end left out) and, when that word is a path, only its base name.
std::string EntryMatchName(std::string_view content);

// Gives in name an entry line's first word as the line writes it, when that
// word is a plain name (no CR, separator, drive or wildcard in it) with a blank
// or a tab behind it: lowered, it is EntryMatchName(content). False otherwise.
bool PlainWrittenName(std::string_view content, std::string_view& name);

// The file an entry names by a path of its own ("D:\ARCHIVE\X.ZIP"), as its
// statistics name: lowered, "." and ".." resolved; empty for an entry that names
// its file by name alone, by a pattern, or by a path that climbs above its root.
std::string EntryOwnPath(std::string_view content);

// Replaces every byte 0xFF (the hard space) by a blank.
void HardSpaceToBlank(std::string& text);

// Whether a name holds a wildcard ("*", "?" or the "[" of a set); a name without
// one matches only the same name.
bool HasWildcard(std::string_view name);

// The base name of a path: what follows its last backslash or slash, or its drive.
std::string_view BaseNameOf(std::string_view path);

// Whether a name is a path of its own: it begins with a drive or a separator.
bool IsRootedPath(std::string_view name);

}  // namespace taly
