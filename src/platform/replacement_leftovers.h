// Removing the temporary files that a run ended by force (killed, a power loss)
// left beside the files it was replacing.
#pragma once

#include <string>

namespace taly::platform {

// The outcome of a removal of leftover temporary files.
enum class LeftoverCleanup { Done, DirectoryUnreadable };

// Removes the leftovers of earlier replacements from the one directory where a
// replacement of targetPath makes its temporary files: the target's directory,
// or for a symbolic link the directory of the link's final target. A leftover is
// an ordinary file with this program's temporary name (replacement_names.h)
// whose making process is no longer running; no other file is touched. The
// caller holds the run lock, so no run of the same control file is replacing a
// file; the check of the maker spares the files of a live run of another control
// file, and of this process. Adds the number of files removed to removed. Gives
// DirectoryUnreadable (with the last error set) when the directory exists but
// cannot be listed; a missing directory holds nothing to remove.
LeftoverCleanup RemoveReplacementLeftovers(const std::string& targetPath, int& removed);

}  // namespace taly::platform
