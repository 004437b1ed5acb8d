// The directory index's scope: for the length of a run, the file lookups behind
// the platform seam keep what they read of each directory instead of reading it
// again.
#pragma once

namespace taly::platform {

// For the length of a run: while one lives, the lookups read each directory they
// must search at most once, and keep what they read (names, and the stamps that a
// wildcard lookup asked for) true across the program's own creates, renames and
// deletes; what other programs change there meanwhile may go unseen. Scopes nest;
// the index is dropped when the outermost one ends.
class DirectoryIndexScope {
 public:
  DirectoryIndexScope();
  ~DirectoryIndexScope();
  DirectoryIndexScope(const DirectoryIndexScope&) = delete;
  DirectoryIndexScope& operator=(const DirectoryIndexScope&) = delete;
};

}  // namespace taly::platform
