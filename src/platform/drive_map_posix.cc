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

// Builds the drive table once, at construction, and answers each Place call from it. A lettered
// name on an overlapping drive that holds another directory is turned into a lower-case host path,
// as a rooted name without a letter is, and PlaceHostPath picks the longest directory holding it.
// Other names are settled earlier, without building a host path.
const char DriveMap::kHostSeparator = '/';
const bool DriveMap::kSystemHasEveryDrive = false;

namespace {

// Appends a program path's part in lower case with host separators.
void AppendHostForm(std::string& host, std::string_view part) {
  std::size_t from = host.size();
  host.append(part);
  for (std::size_t i = from; i < host.size(); ++i) {
    char c = host[i];
    host[i] = c == '\\' ? '/' : static_cast<char>(FoldAscii(c));
  }
}

// A kept end slash would make Below miss everything inside the directory, as it expects the
// separator right after it; "/" alone stays, since Below handles it apart.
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

// Empty when realpath fails, for instance for a directory that does not exist; the drive then
// keeps only its spelling as set.
std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

}  // namespace

DriveMap::DriveMap() {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    std::string root;
    if (!HostDriveRoot(letter, root)) continue;
    Drive drive{letter, {FoldedAscii(WithoutEndSlashes(Absolute(root)))}};
    std::string resolved = Resolved(root);
    if (!resolved.empty() && FoldedAscii(resolved) != drive.directories.front()) drive.directories.push_back(FoldedAscii(resolved));
    drives_.push_back(std::move(drive));
  }
  // Needs the complete table, since each drive is compared with every other.
  MarkOverlaps();
}

DrivePlace DriveMap::Place(const std::string& name, std::string& programPath, std::string& reason) const {
  bool lettered = Lettered(name);
  if (Relative(name)) {
    programPath = name;
    return DrivePlace::OnDrive;
  }
  std::string_view rest = std::string_view(name).substr(lettered ? 2 : 0);
  std::string host;
  if (lettered) {
    const Drive* drive = DriveOf(name[0]);
    if (drive == nullptr) {
      std::string unused;
      // Asked again only for its error text, which LastErrorText then hands on as the reason.
      HostDriveRoot(name[0], unused);
      reason = LastErrorText();
      return DrivePlace::DriveNotMapped;
    }
    if (!drive->overlaps) {
      programPath = name;
      return DrivePlace::OnDrive;
    }
    if (!drive->holdsAnother) {
      OnInnermostDrive(drive->letter, rest, programPath);
      return DrivePlace::OnDrive;
    }
    // The drive's directory, then the name's path below it.
    const std::string& root = drive->directories.front();
    host.reserve(root.size() + rest.size() + 1);
    // With root "/" host stays empty, so "z:\etc" gives "/etc" and not "//etc". With X: at /bbs
    // and Y: at /bbs/cdrom, "x:\cdrom\a.zip" gives "/bbs/cdrom/a.zip", hence "y:\a.zip".
    if (root != "/") host = root;
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) host += '/';
  }
  AppendHostForm(host, rest);
  if (PlaceHostPath(host, programPath)) return DrivePlace::OnDrive;
  reason = "it lies outside every mapped drive";
  return DrivePlace::OutsideDrives;
}

}  // namespace taly::platform
