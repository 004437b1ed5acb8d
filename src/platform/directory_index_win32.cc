// Win32 builds only: FindFirstFile searches, and one listing a directory kept
// while a DirectoryIndexScope lives.
#include "platform/directory_index_win32.h"

#include <map>

#include "platform/ascii_case.h"
#include "platform/errors_win32.h"
#include "platform/directory_index.h"
#include "platform/file_name_match.h"
#include "platform/files.h"

namespace taly::platform {
namespace {

bool IsOrdinaryFile(const WIN32_FIND_DATAA& entry) {
  // One of these bits is enough to leave an entry out; a read-only file still counts as ordinary.
  constexpr DWORD kSkipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (entry.dwFileAttributes & kSkipped) == 0;
}

// The listings kept while a scope lives: the ordinary files of each directory,
// under the directory's native path in lower case.
struct DirectoryListings {
  // Scopes may nest: the listings last until the outermost one ends.
  int scopes = 0;
  std::map<std::string, FoundFiles> byDirectory;
};

DirectoryListings& Listings() {
  static DirectoryListings listings;
  return listings;
}

}  // namespace

bool SearchFiles(const std::string& nativePattern, const std::string& pattern, FoundFiles& found) {
  WIN32_FIND_DATAA entry;
  HANDLE search = ::FindFirstFileA(nativePattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return FailWithLastWin32Error();
  do {
    if (IsOrdinaryFile(entry) && FileNameMatches(pattern.c_str(), entry.cFileName))
      found.emplace_back(entry.cFileName, entry.ftLastWriteTime);
  } while (::FindNextFileA(search, &entry));
  ::FindClose(search);
  // A search whose entries were all filtered out still succeeds, with nothing added to found.
  return true;
}

const FoundFiles* ListingOf(const std::string& native) {
  if (Listings().scopes == 0) return nullptr;
  // The separator stays in the directory so that "*" can be appended: "C:\AREA\FOO.ZIP" gives
  // "C:\AREA\", "C:FOO.ZIP" gives "C:", and a bare name gives "", which searches the current
  // directory.
  std::size_t sep = native.find_last_of("\\/:");
  std::string directory = native.substr(0, sep == std::string::npos ? 0 : sep + 1);
  std::string key = FoldedAscii(directory);
  auto& byDirectory = Listings().byDirectory;
  if (auto kept = byDirectory.find(key); kept != byDirectory.end()) return &kept->second;
  FoundFiles files;
  // A failed search is not kept, so the next call tries again; an empty listing is kept.
  if (!SearchFiles(directory + "*", "*", files)) return nullptr;
  // Map nodes do not move, so the pointer outlives later insertions, but not
  // ForgetDirectoryListings.
  return &byDirectory.emplace(key, std::move(files)).first->second;
}

DirectoryIndexScope::DirectoryIndexScope() { ++Listings().scopes; }

DirectoryIndexScope::~DirectoryIndexScope() {
  if (--Listings().scopes == 0) ForgetDirectoryListings();
}

// The scope count stays, so within an open scope the next ListingOf reads its directory afresh.
void ForgetDirectoryListings() { Listings().byDirectory.clear(); }

}  // namespace taly::platform
