// The directory index of the POSIX host build: one listing a directory for the
// length of a scope, found by path or, for another spelling of the same
// directory, by its device and inode; kept true by the notes of the program's
// own changes.
#include "platform/directory_index_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/directory_index.h"
#include "platform/fault_injection.h"
#include "platform/file_name_match.h"

namespace taly::platform {
namespace {

// Orders names ignoring ASCII case.
int CompareFolded(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return FoldAscii(a[i]) < FoldAscii(b[i]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Orders names ignoring case, and the case variants of one name in byte order.
bool FoldedLess(std::string_view a, std::string_view b) {
  int folded = CompareFolded(a, b);
  return folded < 0 || (folded == 0 && a < b);
}

bool HasWildcard(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

// The path without the separators at its end ("/" stays), "." for the empty path.
std::string DirectoryKey(const std::string& hostDir) {
  std::string key = hostDir;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key.empty() ? std::string(".") : key;
}

// The directory part and the name of a host path.
std::pair<std::string, std::string_view> SplitHostPath(const std::string& hostPath) {
  std::size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return {".", hostPath};
  return {slash == 0 ? std::string("/") : hostPath.substr(0, slash), std::string_view(hostPath).substr(slash + 1)};
}

using Identity = std::pair<dev_t, ino_t>;

std::optional<Identity> DirectoryIdentity(const std::string& key) {
  struct stat st;
  if (::stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

// The key of a name's spelling among its case variants.
std::string SpellingKey(const std::string& hostDir, const std::string& name) { return hostDir + '\0' + name; }

// SpellingKey made in a room kept for the lookups (of each thread), which ask
// for one on nearly every path the program opens.
const std::string& SpellingKeyToFind(const std::string& hostDir, const std::string& name) {
  thread_local std::string key;
  key.assign(hostDir);
  key += '\0';
  key += name;
  return key;
}

// Hashes a string as its view, so that a view finds a string key without a copy.
struct ViewHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct DirectoryIndex {
  int scopes = 0;
  std::unordered_map<std::string, std::shared_ptr<DirectoryListing>> byPath;
  std::map<Identity, std::shared_ptr<DirectoryListing>> byIdentity;
  // Program directory path -> host path.
  std::unordered_map<std::string, std::string, ViewHash, std::equal_to<>> hostDirectories;
  // Host paths, with the device and inode of the directory each leads to
  // where the look that found it trusted saw them.
  std::unordered_map<std::string, std::optional<Identity>> trustedDirectories;
  // Directory keys found to be none of the listings held: each change the
  // program makes there would otherwise look at the directory again (five
  // times a replaced list). Forgotten whenever a listing is added.
  std::unordered_set<std::string> notHeld;
  std::unordered_map<std::string, unsigned> missesByDirectory;    // host directory -> exact spellings missed
  // By the folded name, then by host directory, NUL, name: a spelling depends
  // only on the directory's entries that are case variants of the name, so a
  // change to an entry forgets the spellings of its case variants only, in every
  // directory (another spelling of the same directory included).
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> spellings;
  // By the folded name, then by host path: whether the file opened for reading
  // and writing as an ordinary file; forgotten as the spellings are, and when
  // the program puts another file in its place.
  std::unordered_map<std::string, std::unordered_map<std::string, bool>> readWrite;

  void Clear() {
    byPath.clear();
    byIdentity.clear();
    hostDirectories.clear();
    trustedDirectories.clear();
    notHeld.clear();
    missesByDirectory.clear();
    spellings.clear();
    readWrite.clear();
  }
};

DirectoryIndex& Index() {
  static DirectoryIndex index;
  return index;
}

// The device and inode of the directory at a path with no separator at its
// end: as the look that found it trusted saw them, else asked now. Like the
// host directories found, what that look saw stays true for the run: the
// program never makes, renames or removes a directory, and the listings are
// found by path without any look at all.
std::optional<Identity> IdentityOfDirectory(const std::string& key) {
  auto trusted = Index().trustedDirectories.find(key);
  if (trusted != Index().trustedDirectories.end() && trusted->second) return trusted->second;
  return DirectoryIdentity(key);
}

// The listing that the index holds for the directory under any spelling.
DirectoryListing* HeldListing(const std::string& key) {
  DirectoryIndex& index = Index();
  if (auto found = index.byPath.find(key); found != index.byPath.end()) return found->second.get();
  if (index.byIdentity.empty() || index.notHeld.count(key) != 0) return nullptr;
  std::optional<Identity> identity = IdentityOfDirectory(key);
  auto found = identity ? index.byIdentity.find(*identity) : index.byIdentity.end();
  if (found == index.byIdentity.end()) {
    index.notHeld.insert(key);
    return nullptr;
  }
  index.byPath.emplace(key, found->second);
  return found->second.get();
}

// Applies a note to the listing of the entry's directory, when the index holds one.
template <typename Change>
void Note(const std::string& hostPath, Change change) {
  if (Index().scopes == 0) return;
  int saved = errno;
  auto [dir, name] = SplitHostPath(hostPath);
  if (DirectoryListing* listing = HeldListing(DirectoryKey(dir))) change(*listing, name);
  errno = saved;
}

// What a rename is about to do to the target's name.
enum class RenameTarget { Missing, Replaced, SameFile };

RenameTarget TargetOfRename(const char* from, const char* to) {
  struct stat target;
  if (::lstat(to, &target) != 0) return RenameTarget::Missing;
  struct stat source;
  bool same = ::lstat(from, &source) == 0 && source.st_dev == target.st_dev && source.st_ino == target.st_ino;
  return same ? RenameTarget::SameFile : RenameTarget::Replaced;
}

}  // namespace

bool DirectoryListing::Read(const std::string& hostDir) {
  dir_ = hostDir;
  DIR* d = ::opendir(hostDir.c_str());
  if (d == nullptr) return false;
  entries_.clear();
  while (struct dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    Entry entry{std::string(name)};
    if (e->d_type == DT_DIR) entry.kind = Kind::Other;
    entries_.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  foldedStale_ = true;
  return true;
}

std::size_t DirectoryListing::LowerBound(std::string_view name) const {
  auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const Entry& entry, std::string_view n) { return entry.name < n; });
  return static_cast<std::size_t>(at - entries_.begin());
}

void DirectoryListing::SortFolded() {
  folded_.resize(entries_.size());
  for (std::uint32_t i = 0; i < folded_.size(); ++i) folded_[i] = i;
  std::sort(folded_.begin(), folded_.end(),
            [this](std::uint32_t a, std::uint32_t b) { return FoldedLess(entries_[a].name, entries_[b].name); });
  foldedStale_ = false;
}

std::pair<std::size_t, std::size_t> DirectoryListing::FoldedRange(std::string_view name) {
  if (foldedStale_) SortFolded();
  auto first = std::lower_bound(folded_.begin(), folded_.end(), name, [this](std::uint32_t i, std::string_view n) {
    return CompareFolded(entries_[i].name, n) < 0;
  });
  auto last = std::upper_bound(first, folded_.end(), name, [this](std::string_view n, std::uint32_t i) {
    return CompareFolded(n, entries_[i].name) < 0;
  });
  return {static_cast<std::size_t>(first - folded_.begin()), static_cast<std::size_t>(last - folded_.begin())};
}

std::string DirectoryListing::Resolve(std::string_view component) {
  std::size_t at = LowerBound(component);
  if (at < entries_.size() && entries_[at].name == component) return std::string(component);
  auto [first, last] = FoldedRange(component);
  return first == last ? std::string() : entries_[folded_[first]].name;
}

bool DirectoryListing::IsOrdinaryFile(Entry& entry) {
  if (entry.kind == Kind::NotAsked) {
    struct stat st;
    std::string path = dir_.back() == '/' ? dir_ + entry.name : dir_ + "/" + entry.name;
    bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    entry.kind = regular ? Kind::Regular : Kind::Other;
    entry.lastWrite = regular ? st.st_mtime : 0;
  }
  return entry.kind == Kind::Regular;
}

std::optional<DirEntry> DirectoryListing::FirstMatch(const std::string& pattern) {
  auto take = [&](Entry& entry) -> std::optional<DirEntry> {
    if (entry.name[0] == '.' || !IsOrdinaryFile(entry)) return std::nullopt;
    DirEntry found = DosStamp(entry.lastWrite);
    found.name = entry.name;
    return found;
  };
  if (!HasWildcard(pattern)) {
    auto [first, last] = FoldedRange(pattern);
    for (std::size_t i = first; i < last; ++i) {
      if (auto found = take(entries_[folded_[i]])) return found;
    }
    return std::nullopt;
  }
  for (Entry& entry : entries_) {
    if (!FileNameMatches(pattern.c_str(), entry.name.c_str())) continue;
    if (auto found = take(entry)) return found;
  }
  return std::nullopt;
}

// The program's own changes keep both orders by moving entries, without a sort:
// a list rewritten in a directory of 20,000 files is a handful of changes.
void DirectoryListing::Added(std::string_view name) {
  std::size_t at = LowerBound(name);
  if (at < entries_.size() && entries_[at].name == name) {
    entries_[at].kind = Kind::NotAsked;
    return;
  }
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), Entry{std::string(name)});
  if (foldedStale_) return;
  for (std::uint32_t& i : folded_) i += i >= at ? 1 : 0;
  auto place = std::upper_bound(folded_.begin(), folded_.end(), name, [this](std::string_view n, std::uint32_t i) {
    return FoldedLess(n, entries_[i].name);
  });
  folded_.insert(place, static_cast<std::uint32_t>(at));
}

void DirectoryListing::Removed(std::string_view name) {
  std::size_t at = LowerBound(name);
  if (at >= entries_.size() || entries_[at].name != name) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  if (foldedStale_) return;
  folded_.erase(std::find(folded_.begin(), folded_.end(), static_cast<std::uint32_t>(at)));
  for (std::uint32_t& i : folded_) i -= i > at ? 1 : 0;
}

DirectoryIndexScope::DirectoryIndexScope() { ++Index().scopes; }

DirectoryIndexScope::~DirectoryIndexScope() {
  if (--Index().scopes == 0) Index().Clear();
}

bool DirectoryIndexInUse() { return Index().scopes > 0 && !DirectoryIndexBypassed(); }

const std::string* KnownHostDirectory(std::string_view programDir) {
  if (!DirectoryIndexInUse()) return nullptr;
  auto found = Index().hostDirectories.find(programDir);
  return found == Index().hostDirectories.end() ? nullptr : &found->second;
}

void NoteHostDirectory(const std::string& programDir, const std::string& hostDir) {
  if (DirectoryIndexInUse()) Index().hostDirectories[programDir] = hostDir;
}

bool KnownTrustedDirectory(const std::string& hostDir) {
  return DirectoryIndexInUse() && Index().trustedDirectories.count(hostDir) != 0;
}

void NoteTrustedDirectory(const std::string& hostDir, const struct stat* directory) {
  if (!DirectoryIndexInUse()) return;
  std::optional<Identity> identity;
  if (directory != nullptr && S_ISDIR(directory->st_mode)) identity = Identity{directory->st_dev, directory->st_ino};
  Index().trustedDirectories.emplace(hostDir, identity);
}

DirectoryListing* KnownListing(const std::string& hostDir) {
  if (!DirectoryIndexInUse()) return nullptr;
  auto found = Index().byPath.find(DirectoryKey(hostDir));
  return found == Index().byPath.end() ? nullptr : found->second.get();
}

// A miss costs one or two probes (the exact spelling, the capitals); a directory
// of a few hundred entries is read in about the time of eight.
constexpr unsigned kMissesBeforeReading = 8;

bool ManyMissesIn(const std::string& hostDir) {
  if (!DirectoryIndexInUse()) return false;
  return ++Index().missesByDirectory[hostDir] > kMissesBeforeReading;
}

DirectoryListing* IndexedListing(const std::string& hostDir) {
  if (!DirectoryIndexInUse()) return nullptr;
  std::string key = DirectoryKey(hostDir);
  if (DirectoryListing* held = HeldListing(key)) return held;
  std::optional<Identity> identity = IdentityOfDirectory(key);
  auto listing = std::make_shared<DirectoryListing>();
  if (!identity || !listing->Read(key)) return nullptr;
  Index().byPath.emplace(key, listing);
  Index().byIdentity.emplace(*identity, listing);
  Index().notHeld.clear();
  return listing.get();
}

const std::string* KnownSpelling(const std::string& hostDir, const std::string& name) {
  if (!DirectoryIndexInUse()) return nullptr;
  auto variants = Index().spellings.find(FoldedAscii(name));
  if (variants == Index().spellings.end()) return nullptr;
  auto found = variants->second.find(SpellingKeyToFind(hostDir, name));
  return found == variants->second.end() ? nullptr : &found->second;
}

void NoteSpelling(const std::string& hostDir, const std::string& name, const std::string& spelling) {
  if (DirectoryIndexInUse()) Index().spellings[FoldedAscii(name)][SpellingKey(hostDir, name)] = spelling;
}

const bool* KnownReadWrite(const std::string& hostPath) {
  if (!DirectoryIndexInUse()) return nullptr;
  auto variants = Index().readWrite.find(FoldedAscii(SplitHostPath(hostPath).second));
  if (variants == Index().readWrite.end()) return nullptr;
  auto found = variants->second.find(hostPath);
  return found == variants->second.end() ? nullptr : &found->second;
}

void NoteReadWrite(const std::string& hostPath, bool openable) {
  if (DirectoryIndexInUse()) Index().readWrite[FoldedAscii(SplitHostPath(hostPath).second)][hostPath] = openable;
}

namespace {

// Forgets the spellings and the answers of CanOpenReadWrite of the case variants
// of the entry's name.
void ForgetSpellingsOf(const std::string& hostPath) {
  if (Index().spellings.empty() && Index().readWrite.empty()) return;
  std::string folded = FoldedAscii(SplitHostPath(hostPath).second);
  Index().spellings.erase(folded);
  Index().readWrite.erase(folded);
}

}  // namespace

void NoteHostEntryAdded(const std::string& hostPath) {
  ForgetSpellingsOf(hostPath);
  Note(hostPath, [](DirectoryListing& listing, std::string_view name) { listing.Added(name); });
}

void NoteHostEntryReplaced(const std::string& hostPath) {
  if (!Index().readWrite.empty()) Index().readWrite.erase(FoldedAscii(SplitHostPath(hostPath).second));
  Note(hostPath, [](DirectoryListing& listing, std::string_view name) { listing.Added(name); });
}

void NoteHostEntryRemoved(const std::string& hostPath) {
  ForgetSpellingsOf(hostPath);
  Note(hostPath, [](DirectoryListing& listing, std::string_view name) { listing.Removed(name); });
}

int IndexedMkstemp(char* pathTemplate) {
  int fd = ::mkostemp(pathTemplate, O_CLOEXEC);
  if (fd >= 0) NoteHostEntryAdded(pathTemplate);
  return fd;
}

namespace {

// The rename, and the notes of what it did to the target that the caller
// found it to be.
int RenameAndNote(const char* from, const char* to, RenameTarget target) {
  int result = ::rename(from, to);
  // Two names of one file: the rename succeeds and leaves both in place.
  if (result != 0 || target == RenameTarget::SameFile) return result;
  NoteHostEntryRemoved(from);
  if (target == RenameTarget::Replaced) {
    NoteHostEntryReplaced(to);
  } else {
    NoteHostEntryAdded(to);
  }
  return result;
}

}  // namespace

int IndexedRename(const char* from, const char* to) {
  if (Index().scopes == 0) return ::rename(from, to);
  return RenameAndNote(from, to, TargetOfRename(from, to));
}

// IndexedRename's looks only decide between a name replaced, one added and two
// names of one file. The caller's look found the target, so it is replaced
// (between that look and the rename a change by another program goes unseen
// as it does between IndexedRename's own looks and the rename). A temporary
// file of this process's making, under a new name with the process's id in
// it, is another file than the target unless another program linked the one
// to the other meanwhile; the index would then forget a temporary name, which
// no lookup of a run asks for (wildcards pass over names that begin with a dot).
int IndexedRenameOverFoundTarget(const char* from, const char* to) {
  if (Index().scopes == 0) return ::rename(from, to);
  return RenameAndNote(from, to, RenameTarget::Replaced);
}

int IndexedUnlink(const char* path) {
  int result = ::unlink(path);
  if (result == 0) NoteHostEntryRemoved(path);
  return result;
}

int IndexedLink(const char* from, const char* to) {
  int result = ::link(from, to);
  if (result == 0) NoteHostEntryAdded(to);
  return result;
}

}  // namespace taly::platform
