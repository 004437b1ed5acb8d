// Where a relative path is taken from. The BBS writes some paths relative to its
// own directory, while the program opens them from its current directory; a
// console line about a relative path that cannot be opened says which directory
// that was, so that the sysop sees why.
#pragma once

#include <string>
#include <string_view>

namespace taly {

// Whether a program path is relative: no drive and no leading separator.
bool IsRelativePath(std::string_view path);

// " (relative to <current directory>)" for a relative path, nothing for any other.
std::string RelativePathNote(std::string_view path);

}  // namespace taly
