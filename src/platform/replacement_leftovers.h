// Removing the temporary files that a run ended by force (killed, a power loss)
// left beside the files it was replacing.
#pragma once

#include <string>

namespace taly::platform {

// The outcome of a removal of leftover temporary files.
enum class LeftoverCleanup { Done, DirectoryUnreadable };

// Removes the leftovers of earlier replacements of targetPath (and of its backup,
// the name with ".bak") from the target's own directory; a symbolic link is never
// followed to find them. A leftover is an ordinary file (not a link) with the
// temporary name of such a replacement (replacement_names.h), owned by the
// running user or by the target's owner (whom a replacement gives its temporary
// file before the rename), whose making process is no longer running; no other file is
// touched, not even another file's temporary name. The caller holds the run
// lock, so no run of the same control file is replacing a file; the check of the
// maker spares the files of a live run of another control file, and of this
// process. Adds the number of files removed to removed. Gives
// DirectoryUnreadable (with the last error set) when the directory exists but
// cannot be listed; a missing directory holds nothing to remove.
LeftoverCleanup RemoveReplacementLeftovers(const std::string& targetPath, int& removed);

}  // namespace taly::platform
