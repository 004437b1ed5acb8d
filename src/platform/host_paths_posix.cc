// Drive map and case-insensitive name lookup of the POSIX host build.
#include "platform/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/errors.h"
#include "platform/directory_index_posix.h"
#include "platform/host_links_posix.h"
#include "platform/process.h"

namespace taly::platform {
namespace {

// Whether anything is at the path; what lstat saw of it goes to look, when
// there is one.
bool Exists(const std::string& path, FinalLook* look) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (look != nullptr) *look = FinalLook{.seen = true, .st = st};
  return true;
}

bool EqualIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string InCapitals(std::string name) {
  for (char& c : name) c = static_cast<char>(RaiseAscii(c));
  return name;
}

// The entry of dir whose name equals component ignoring case; the first in byte
// order when there are several. Empty when there is none.
std::string FindCaseVariant(const std::string& dir, const std::string& component) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::string();
  std::string best;
  while (struct dirent* e = ::readdir(d)) {
    if (!EqualIgnoringCase(component, e->d_name)) continue;
    if (best.empty() || std::string(e->d_name) < best) best = e->d_name;
  }
  ::closedir(d);
  return best;
}

// The name of component in dir as the file system spells it: the exact spelling,
// else the case variant first in byte order; empty when there is neither. In a
// directory index scope a directory is read at most once, and only when exact
// spellings are missing: at once where the capitals are missing too, else once
// it has missed exact spellings many times (as the directory that holds a BBS's
// area directories, where the configuration spells in small letters what the
// disk holds in capitals). What the probe that found the spelling saw of the
// entry goes to look, when there is one (it stays as it was otherwise).
std::string FindSpelling(const std::string& dir, const std::string& component, const std::string& joined,
                         FinalLook* look) {
  if (DirectoryListing* listing = KnownListing(dir)) return listing->Resolve(component);
  if (Exists(joined, look)) return component;
  if (ManyMissesIn(dir)) {
    if (DirectoryListing* listing = IndexedListing(dir)) return listing->Resolve(component);
  }
  // Capitals sort before small letters, so the spelling in capitals comes first in
  // byte order among all case variants: where it exists (as on a DOS-era BBS) no
  // directory needs to be read.
  std::string capitals = InCapitals(component);
  if (capitals != component && Exists(Joined(dir, capitals), look)) return capitals;
  if (DirectoryListing* listing = IndexedListing(dir)) return listing->Resolve(component);
  return FindCaseVariant(dir, component);
}

// FindSpelling, remembered for the run once found.
std::string HostSpelling(const std::string& dir, const std::string& component, const std::string& joined,
                         FinalLook* look = nullptr) {
  if (const std::string* known = KnownSpelling(dir, component)) return *known;
  std::string spelling = FindSpelling(dir, component, joined, look);
  if (!spelling.empty()) NoteSpelling(dir, component, spelling);
  return spelling;
}

std::string WinePrefix() {
  if (auto p = GetEnvironment("WINEPREFIX"); p && !p->empty()) return *p;
  if (auto home = GetEnvironment("HOME"); home && !home->empty()) return *home + "/.wine";
  return std::string();
}

}  // namespace

bool HostDriveRoot(char letter, std::string& root) {
  char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  std::string variable = std::string("TALY_DRIVE_") + upper;
  if (auto mapped = GetEnvironment(variable); mapped && !mapped->empty()) {
    root = *mapped;
    return true;
  }
  std::string prefix = WinePrefix();
  if (!prefix.empty()) {
    char lower = static_cast<char>(upper + 32);
    std::string device = prefix + "/dosdevices/" + lower + ":";
    struct stat st;
    if (::stat(device.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      root = device;
      return true;
    }
  }
  SetLastError(ENODEV, std::string("drive ") + upper + ": is not mapped (set " + variable +
                           " to the directory that stands for it)");
  return false;
}

namespace {

// The host path of a name in a host directory that exists, made in hostPath's
// own room.
void ResolveIn(const std::string& hostDir, const std::string& name, std::string& hostPath, HostLookup& lookup) {
  hostPath.assign(hostDir);
  if (!hostDir.empty() && hostDir.back() != '/') hostPath += '/';
  std::size_t nameAt = hostPath.size();
  hostPath += name;
  if (name == "." || name == "..") return;
  std::string spelling = HostSpelling(hostDir, name, hostPath, &lookup.look);
  lookup.found = !spelling.empty();
  if (!spelling.empty() && spelling != name) hostPath.replace(nameAt, std::string::npos, spelling);
}

}  // namespace

bool ToHostPath(const std::string& programPath, std::string& hostPath) {
  HostLookup lookup;
  return ToHostPath(programPath, hostPath, lookup);
}

bool ToHostPath(const std::string& programPath, std::string& hostPath, HostLookup& lookup) {
  lookup = HostLookup{};
  // Within a run every file of a directory is reached without resolving the
  // directory's own components again.
  std::size_t cut = programPath.find_last_of("\\/");
  bool fileInDirectory = cut != std::string::npos && cut + 1 < programPath.size();
  if (fileInDirectory) {
    if (const std::string* hostDir = KnownHostDirectory(std::string_view(programPath).substr(0, cut + 1))) {
      ResolveIn(*hostDir, programPath.substr(cut + 1), hostPath, lookup);
      return true;
    }
  }
  std::string programDir = fileInDirectory ? programPath.substr(0, cut + 1) : std::string();
  std::string rest = programPath;
  std::string resolved;
  bool absolute = false;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= 'A' && rest[0] <= 'Z'))) {
    if (!HostDriveRoot(rest[0], resolved)) return false;
    rest.erase(0, 2);
    absolute = true;
    while (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
  }
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  if (!absolute && !rest.empty() && rest[0] == '/') resolved = "/";
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t slash = rest.find('/', start);
    if (slash == std::string::npos) slash = rest.size();
    if (slash > start) components.push_back(rest.substr(start, slash - start));
    start = slash + 1;
  }
  bool stillExisting = true;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& component = components[i];
    if (fileInDirectory && stillExisting && i + 1 == components.size()) NoteHostDirectory(programDir, resolved);
    std::string joined = Joined(resolved, component);
    if (stillExisting && component != "." && component != "..") {
      bool last = i + 1 == components.size();
      std::string spelling = HostSpelling(resolved, component, joined, last ? &lookup.look : nullptr);
      lookup.found = last && !spelling.empty();
      if (spelling.empty()) {
        stillExisting = false;
      } else if (spelling != component) {
        joined = Joined(resolved, spelling);
      }
    }
    resolved = std::move(joined);
  }
  if (resolved.empty()) resolved = ".";
  // A trailing separator (a directory path) is kept, as the caller wrote it;
  // what the lookup learnt was of the path without it.
  if (!rest.empty() && rest.back() == '/' && resolved.back() != '/') {
    resolved += '/';
    lookup = HostLookup{};
  }
  hostPath = resolved;
  return true;
}

}  // namespace taly::platform
