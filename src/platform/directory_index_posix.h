// The directory index of the POSIX host build. While a DirectoryIndexScope lives,
// each directory that a lookup had to search without regard to case (or that a
// wildcard lookup needed whole) is read once; the program's own creates, renames
// and deletes there are applied to what was read, through the system call
// wrappers below, so that the index stays what a fresh read would give.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace taly::platform {

// The names of one directory as read once, kept up to date by the notes below,
// with the type and stamp of each entry fetched when first asked for.
class DirectoryListing {
 public:
  // Reads the names of the host directory; false when it cannot be opened.
  bool Read(const std::string& hostDir);

  // The entry spelled exactly as component, else its case variant that sorts first
  // in byte order; empty when the directory holds neither.
  std::string Resolve(std::string_view component);

  // The first ordinary file in name order whose name matches pattern ("*", "?",
  // case ignored; a pattern without either names its case variants), entries that
  // begin with a dot passed over.
  std::optional<DirEntry> FirstMatch(const std::string& pattern);

  // The directory now has an entry of that name, new or replaced.
  void Added(std::string_view name);
  // The directory no longer has an entry of that name.
  void Removed(std::string_view name);

 private:
  enum class Kind : std::uint8_t { NotAsked, Regular, Other };
  struct Entry {
    std::string name;
    Kind kind = Kind::NotAsked;
    std::time_t lastWrite = 0;
  };

  std::size_t LowerBound(std::string_view name) const;
  void SortFolded();
  // The indices of the entries equal to name ignoring case, in byte order.
  std::pair<std::size_t, std::size_t> FoldedRange(std::string_view name);
  bool IsOrdinaryFile(Entry& entry);

  std::string dir_;                    // the host directory as it was read
  std::vector<Entry> entries_;        // in byte order of their names
  std::vector<std::uint32_t> folded_;  // indices into entries_, by name ignoring case, then in byte order
  bool foldedStale_ = true;
};

// Whether a DirectoryIndexScope is open and no test bypasses the index
// (DirectoryIndexBypass in fault_injection.h).
bool DirectoryIndexInUse();

// The listing of a host directory in the index, read now when the index does not
// hold it yet; nullptr when the index is not in use or the directory cannot be read.
DirectoryListing* IndexedListing(const std::string& hostDir);

// The listing of a host directory when the index already holds it under that path.
DirectoryListing* KnownListing(const std::string& hostDir);

// Counts a lookup in a host directory that missed the name's exact spelling; true
// once the directory has had so many that reading it whole costs less than
// probing each further name in its spellings.
bool ManyMissesIn(const std::string& hostDir);

// The host directory found earlier in this run for a program directory path (up
// to its last separator), or null. The program never makes, renames or removes a
// directory, so what was found stays true for the run.
const std::string* KnownHostDirectory(std::string_view programDir);
// Keeps the host directory that a program directory path resolved to.
void NoteHostDirectory(const std::string& programDir, const std::string& hostDir);

// Whether a host directory on the way to a file to be replaced was found in this
// run to be no symbolic link that FollowTrustedSymbolicLinks refuses; and the
// note that it was, with what the look at it saw of the directory it leads to
// (null when it saw nothing of it): the index then knows that directory's
// device and inode without asking again.
bool KnownTrustedDirectory(const std::string& hostDir);
void NoteTrustedDirectory(const std::string& hostDir, const struct stat* directory);

// The spelling found earlier in this run for a name in a host directory, or null;
// forgotten whenever the program makes, renames or removes a case variant of the
// name in any directory.
const std::string* KnownSpelling(const std::string& hostDir, const std::string& name);
// Keeps the spelling found for a name in a host directory.
void NoteSpelling(const std::string& hostDir, const std::string& name, const std::string& spelling);

// Whether the file at hostPath opened for reading and writing as an ordinary
// file when this run last tried, or null; forgotten whenever the program makes,
// replaces, renames or removes a case variant of its name in any directory.
const bool* KnownReadWrite(const std::string& hostPath);
// Keeps what opening the file at hostPath for reading and writing gave.
void NoteReadWrite(const std::string& hostPath, bool openable);

// Tells the index that the entry at hostPath was made or replaced, or removed.
void NoteHostEntryAdded(const std::string& hostPath);
void NoteHostEntryRemoved(const std::string& hostPath);
// Tells the index that the entry at hostPath, which was there, now names another
// file: the directory's names, and so every spelling found in it, stay as they were.
void NoteHostEntryReplaced(const std::string& hostPath);

// The system calls that make, rename or remove a directory entry, each followed by
// its note when it succeeds; result and errno are the system call's. The file
// that IndexedMkstemp makes is closed on exec.
int IndexedMkstemp(char* pathTemplate);
int IndexedRename(const char* from, const char* to);
// IndexedRename of a temporary file that this process made over a target that
// the caller found at that very path right before: it takes the target as
// replaced, without the looks of its own.
int IndexedRenameOverFoundTarget(const char* from, const char* to);
int IndexedUnlink(const char* path);
int IndexedLink(const char* from, const char* to);

}  // namespace taly::platform
