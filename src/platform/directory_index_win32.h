// Win32 builds only: the directory listings that the wildcard lookups keep while
// a DirectoryIndexScope lives, and how the program's own changes drop them.
#pragma once

namespace taly::platform {

// Drops every kept listing: the program itself has made, moved or removed a file.
void ForgetDirectoryListings();

}  // namespace taly::platform
