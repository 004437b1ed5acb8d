// Host path parts and symbolic link chains on POSIX hosts.
#include "platform/host_links_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/directory_index_posix.h"
#include "platform/errors.h"

namespace taly::platform {
namespace {

// As many links as Linux follows in one path lookup.
constexpr int kMostLinks = 40;

// The target of the link at path, as stored in the link.
bool ReadLinkTarget(const std::string& path, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) {
      SetLastErrorFromSystem(errno);
      return false;
    }
    if (static_cast<std::size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Whether path is a symbolic link; what lstat saw of it goes to final.
bool IsSymbolicLink(const std::string& path, FinalLook& final) {
  final.seen = ::lstat(path.c_str(), &final.st) == 0;
  return final.seen && S_ISLNK(final.st.st_mode);
}

// The link of a chain whose owner is neither root nor the final file's, or empty.
std::string UntrustedLink(const std::vector<std::string>& links, uid_t fileOwner) {
  for (const std::string& link : links) {
    struct stat st;
    if (::lstat(link.c_str(), &st) != 0) return link;
    if (st.st_uid != 0 && st.st_uid != fileOwner) return link;
  }
  return std::string();
}

enum class DirectoryTrust { Trusted, Untrusted, Unknown };

// Whether the directory is a symbolic link whose owner is neither root nor the
// owner of the directory it leads to (Untrusted); Unknown when it cannot be
// looked at, which passes as well (the use of the path then fails by itself).
// What the look saw of the directory the path leads to goes to seen, which
// stays null when the look saw only a link.
DirectoryTrust TrustOf(const std::string& directory, struct stat& st, const struct stat*& seen) {
  seen = nullptr;
  if (::lstat(directory.c_str(), &st) != 0) return DirectoryTrust::Unknown;
  if (!S_ISLNK(st.st_mode)) {
    seen = &st;
    return DirectoryTrust::Trusted;
  }
  if (st.st_uid == 0) return DirectoryTrust::Trusted;
  uid_t linkOwner = st.st_uid;
  if (::stat(directory.c_str(), &st) != 0 || st.st_uid != linkOwner) return DirectoryTrust::Untrusted;
  seen = &st;
  return DirectoryTrust::Trusted;
}

// The first directory on path that is a symbolic link whose owner is neither
// root nor the owner of the directory it leads to, or empty. A directory found
// trusted is looked at once a run (KnownTrustedDirectory): the lists of a run
// share all but the last of their directories, which were looked at 5 to 10
// times a list. Its check and the use of the path were never one step: the
// group renames its first file over its target after it has written all the
// others, and a directory that another program turns into a link in between
// escapes the check as much with the note as without it. What the check
// stops, a link laid before the run, it stops all the same.
std::string UntrustedDirectoryLink(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string directory = path.substr(0, slash);
    if (KnownTrustedDirectory(directory)) continue;
    struct stat st;
    const struct stat* seen = nullptr;
    DirectoryTrust trust = TrustOf(directory, st, seen);
    if (trust == DirectoryTrust::Untrusted) return directory;
    if (trust == DirectoryTrust::Trusted) NoteTrustedDirectory(directory, seen);
  }
  return std::string();
}

// The first untrusted directory link on the way to any path of the chain.
std::string UntrustedDirectoryLinkOf(const std::string& named, const std::vector<std::string>& links,
                                     const std::string& final) {
  for (const std::string* path : {&named, &final}) {
    if (path == &final && final == named) break;
    std::string untrusted = UntrustedDirectoryLink(*path);
    if (!untrusted.empty()) return untrusted;
  }
  for (const std::string& link : links) {
    std::string untrusted = UntrustedDirectoryLink(link);
    if (!untrusted.empty()) return untrusted;
  }
  return std::string();
}

bool Refuse(int number, const std::string& text) {
  SetLastError(number, text);
  return false;
}

// FollowSymbolicLinksFrom, noting each link passed when links is not null. The
// path is first taken as seen, when that look found it, and not looked at again.
bool FollowLinks(std::string& hostPath, std::vector<std::string>* links, FinalLook& final,
                 const FinalLook& seen = FinalLook{}) {
  for (int count = 0; count <= kMostLinks; ++count) {
    bool isLink = false;
    if (count == 0 && seen.seen) {
      final = seen;
      isLink = S_ISLNK(final.st.st_mode);
    } else {
      isLink = IsSymbolicLink(hostPath, final);
    }
    if (!isLink) return true;
    if (links != nullptr) links->push_back(hostPath);
    std::string target;
    if (!ReadLinkTarget(hostPath, target)) {
      final.seen = false;
      return false;
    }
    if (target.empty() || target[0] != '/') {
      std::string directory = HostDirectoryOf(hostPath);
      target = (directory == "/" ? std::string() : directory) + "/" + target;
    }
    hostPath = std::move(target);
  }
  final.seen = false;
  SetLastErrorFromSystem(ELOOP);
  return false;
}

}  // namespace

std::string HostDirectoryOf(const std::string& hostPath) {
  std::size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string HostNameOf(const std::string& hostPath) {
  std::size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

bool FollowSymbolicLinksFrom(std::string& hostPath, const FinalLook& seen, FinalLook& final) {
  return FollowLinks(hostPath, nullptr, final, seen);
}

bool FollowTrustedSymbolicLinks(std::string& hostPath) {
  FinalLook final;
  return FollowTrustedSymbolicLinks(hostPath, final);
}

bool FollowTrustedSymbolicLinks(std::string& hostPath, FinalLook& final) {
  std::string named = hostPath;
  std::vector<std::string> links;
  if (!FollowLinks(hostPath, &links, final)) return false;
  std::string untrustedDirectory = UntrustedDirectoryLinkOf(named, links, hostPath);
  if (!untrustedDirectory.empty())
    return Refuse(EPERM, untrustedDirectory +
                             " is a symbolic link whose owner neither is root nor owns the directory it leads to: "
                             "nothing is written behind it");
  if (links.empty()) return true;
  struct stat file;
  if (::stat(hostPath.c_str(), &file) != 0) {
    int number = errno;
    std::string link = named + " is a symbolic link to " + hostPath;
    if (number == ENOENT) return Refuse(ENOENT, link + ", which does not exist: no file is made through it");
    SetLastErrorFromSystem(number);
    return Refuse(number, link + ", which cannot be looked at (" + LastErrorText() + "): nothing is written behind it");
  }
  std::string untrusted = UntrustedLink(links, file.st_uid);
  if (untrusted.empty()) return true;
  return Refuse(EPERM, untrusted + " is a symbolic link whose owner neither is root nor owns " + hostPath +
                           ": nothing is written behind it");
}

}  // namespace taly::platform
