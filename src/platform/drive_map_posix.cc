// The drive map of POSIX hosts: TALY_DRIVE_<LETTER> or the Wine prefix's
// dosdevices, compared with a host path without regard to case.
#include "platform/drive_map.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/host_paths.h"

namespace taly::platform {
namespace {

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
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

// The part of host after directory ("" for directory itself), or false when
// host does not lie under it.
bool Below(const std::string& host, const std::string& directory, std::string& rest) {
  if (directory == "/") {
    rest = host.substr(1);
    return true;
  }
  if (host.compare(0, directory.size(), directory) != 0) return false;
  if (host.size() == directory.size()) {
    rest.clear();
    return true;
  }
  if (host[directory.size()] != '/') return false;
  rest = host.substr(directory.size() + 1);
  return true;
}

std::string ProgramPath(char letter, std::string rest) {
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  return std::string(1, letter) + ":\\" + rest;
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
  for (Drive& drive : drives_) {
    for (const Drive& other : drives_) {
      if (&other == &drive) continue;
      for (const std::string& mine : drive.directories) {
        for (const std::string& theirs : other.directories) {
          std::string rest;
          if (Below(mine, theirs, rest) || Below(theirs, mine, rest)) drive.overlaps = true;
        }
      }
    }
  }
}

bool DriveMap::KeepsAsIs(std::string_view name) const {
  bool lettered = name.size() >= 2 && name[1] == ':';
  if (!lettered) return name.empty() || name[0] != '\\';
  const Drive* drive = DriveOf(name[0]);
  return drive != nullptr && !drive->overlaps;
}

const DriveMap::Drive* DriveMap::DriveOf(char letter) const {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter + 32);
  for (const Drive& drive : drives_) {
    if (drive.letter == letter) return &drive;
  }
  return nullptr;
}

bool DriveMap::PlaceHostPath(const std::string& host, std::string& programPath) const {
  std::size_t longest = 0;
  bool found = false;
  for (const Drive& drive : drives_) {
    for (const std::string& directory : drive.directories) {
      std::string rest;
      if (!Below(host, directory, rest) || (found && directory.size() <= longest)) continue;
      longest = directory.size();
      found = true;
      programPath = ProgramPath(drive.letter, rest);
    }
  }
  return found;
}

DrivePlace DriveMap::Place(const std::string& name, std::string& programPath, std::string& reason) const {
  bool lettered = name.size() >= 2 && name[1] == ':';
  if (!lettered && (name.empty() || name[0] != '\\')) {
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
