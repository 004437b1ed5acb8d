// Host path parts and symbolic link chains on POSIX hosts.
#include "platform/host_links_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

bool IsSymbolicLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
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

bool FollowSymbolicLinks(std::string& hostPath) {
  for (int links = 0; links <= kMostLinks; ++links) {
    if (!IsSymbolicLink(hostPath)) return true;
    std::string target;
    if (!ReadLinkTarget(hostPath, target)) return false;
    if (target.empty() || target[0] != '/') {
      std::string directory = HostDirectoryOf(hostPath);
      target = (directory == "/" ? std::string() : directory) + "/" + target;
    }
    hostPath = std::move(target);
  }
  SetLastErrorFromSystem(ELOOP);
  return false;
}

}  // namespace taly::platform
