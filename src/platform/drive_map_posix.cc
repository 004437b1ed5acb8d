// The drive map of POSIX hosts: TALY_DRIVE_<LETTER> or the Wine prefix's
// dosdevices, compared with a host path without regard to case.
#include "platform/drive_map.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/ascii_case.h"
#include "platform/errors.h"
#include "platform/host_paths.h"

namespace taly::platform {

const char DriveMap::kHostSeparator = '/';
const bool DriveMap::kSystemHasEveryDrive = false;

namespace {

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(FoldAscii(c));
  return text;
}

std::string WithoutEndSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char here[PATH_MAX];
  if (::getcwd(here, sizeof here) == nullptr) return path;
  return std::string(here) + "/" + path;
}

std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

}  // namespace

DriveMap::DriveMap() {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    std::string root;
    if (!HostDriveRoot(letter, root)) continue;
    Drive drive{letter, {Lowered(WithoutEndSlashes(Absolute(root)))}};
    std::string resolved = Resolved(root);
    if (!resolved.empty() && Lowered(resolved) != drive.directories.front()) drive.directories.push_back(Lowered(resolved));
    drives_.push_back(std::move(drive));
  }
  MarkOverlaps();
}

DrivePlace DriveMap::Place(const std::string& name, std::string& programPath, std::string& reason) const {
  bool lettered = Lettered(name);
  if (Relative(name)) {
    programPath = name;
    return DrivePlace::OnDrive;
  }
  std::string host = Lowered(name.substr(lettered ? 2 : 0));
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  if (lettered) {
    const Drive* drive = DriveOf(name[0]);
    if (drive == nullptr) {
      std::string unused;
      HostDriveRoot(name[0], unused);
      reason = LastErrorText();
      return DrivePlace::DriveNotMapped;
    }
    if (!drive->overlaps) {
      programPath = name;
      return DrivePlace::OnDrive;
    }
    if (host.empty() || host[0] != '/') host.insert(0, "/");
    host = drive->directories.front() + (drive->directories.front() == "/" ? host.substr(1) : host);
  }
  if (PlaceHostPath(host, programPath)) return DrivePlace::OnDrive;
  reason = "it lies outside every mapped drive";
  return DrivePlace::OutsideDrives;
}

}  // namespace taly::platform
