// The names of the temporary files of a replacement, the same on every platform:
// a dot, the target's name, the mark ".taly-", the number of the process that
// made the file, a hyphen and a unique part of letters and digits, for example
// ".FILES.BBS.taly-4242-a8Zk3q". The mark and the process number tell this
// program's temporary files apart from every other file, and say whose they are.
#pragma once

#include <string>
#include <string_view>

namespace taly::platform {

// The temporary name for a target name (cut to its first 200 bytes, so that the
// whole name stays within the systems' 255), made by process pid; unique ends it
// (mkstemp's "XXXXXX" on POSIX hosts).
std::string TemporaryFileName(std::string_view targetName, unsigned long pid, std::string_view unique);

// Whether a file name is such a temporary name; if it is, pid is its maker's.
bool ParseTemporaryFileName(std::string_view name, unsigned long& pid);

// Whether a file name is a temporary name that a replacement of the file
// targetName, or of its backup (the name with the extension ".bak"), makes: the
// name the mark follows equals one of them (cut as TemporaryFileName cuts it),
// ignoring ASCII case; pid is then its maker's.
bool IsTemporaryNameFor(std::string_view name, std::string_view targetName, unsigned long& pid);

}  // namespace taly::platform
