// POSIX hosts only: the parts of a host path and the file that a chain of
// symbolic links finally names, for the replacement of a file behind its link.
#pragma once

#include <sys/stat.h>

#include <string>

namespace taly::platform {

// The directory part of a host path: "." when it has none, "/" for the root.
std::string HostDirectoryOf(const std::string& hostPath);

// The last component of a host path.
std::string HostNameOf(const std::string& hostPath);

// What the walk of a link chain learnt of the path where it stopped: its lstat,
// when that path named something (then it is no link, and lstat is its stat).
struct FinalLook {
  bool seen = false;
  struct stat st {};
};

// Follows the symbolic link that hostPath names, and the links it leads to, until
// the path names something that is not a link, or nothing (a dangling link gives
// its missing target); final gets what the walk saw of the path where it
// stopped. A relative link target is taken from its link's directory. False
// (with the last error set) when a link cannot be read or the chain is too
// long; a path that is no link stays as it was. seen is a look at hostPath
// that the caller has just made: when it found something there, the walk takes
// it for its first step instead of looking at the path again.
bool FollowSymbolicLinksFrom(std::string& hostPath, const FinalLook& seen, FinalLook& final);

// FollowSymbolicLinksFrom, with no look made, for a file about to be replaced behind its links: false
// (with the last error set, naming the link) when the chain ends in nothing (no
// file is made through a dangling link) or when a link of the chain belongs
// neither to root nor to the owner of the file it finally names, so that a link
// laid by one user never makes another user's run write where the first could not.
bool FollowTrustedSymbolicLinks(std::string& hostPath);

// FollowTrustedSymbolicLinks that also gives what the walk saw of the final path.
bool FollowTrustedSymbolicLinks(std::string& hostPath, FinalLook& final);

}  // namespace taly::platform
