// Win32 builds only: the searches of a directory behind the wildcard lookups, and
// the listings that they keep while a DirectoryIndexScope lives, which the
// program's own changes drop.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace taly::platform {

// The ordinary files that a search found, by long name and last write.
using FoundFiles = std::vector<std::pair<std::string, FILETIME>>;

// Every ordinary file that the system's search for the native pattern finds and
// whose long name matches pattern itself: the system also matches the short 8.3
// aliases ("*.zip" finds foo.zipper as FOO~1.ZIP). False when the search fails.
bool SearchFiles(const std::string& nativePattern, const std::string& pattern, FoundFiles& found);

// The kept listing of the directory of a native path, read now when missing;
// nullptr outside a scope or when the directory cannot be searched.
const FoundFiles* ListingOf(const std::string& native);

// Drops every kept listing: the program itself has made, moved or removed a file.
void ForgetDirectoryListings();

}  // namespace taly::platform
