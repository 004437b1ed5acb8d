// The drive map of the Win32 build: every drive letter is the system's own; a
// TALY_DRIVE_<LETTER> directory stands for its drive, so a native path inside
// it is that drive's path.
#include "platform/drive_map.h"

#include "platform/process.h"

namespace taly::platform {
namespace {

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c == '/') c = '\\';
  }
  return text;
}

// The part of path after directory, or false when path does not lie under it.
bool Below(const std::string& path, const std::string& directory, std::string& rest) {
  if (path.compare(0, directory.size(), directory) != 0) return false;
  if (path.size() == directory.size()) {
    rest.clear();
    return true;
  }
  if (path[directory.size()] != '\\') return false;
  rest = path.substr(directory.size() + 1);
  return true;
}

}  // namespace

DriveMap::DriveMap() {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    auto directory = GetEnvironment(std::string("TALY_DRIVE_") + static_cast<char>(letter - 32));
    if (!directory || directory->empty()) continue;
    std::string lowered = Lowered(*directory);
    while (lowered.size() > 1 && lowered.back() == '\\') lowered.pop_back();
    drives_.push_back(Drive{letter, {lowered}});
  }
  for (Drive& drive : drives_) {
    for (const Drive& other : drives_) {
      std::string rest;
      if (&other != &drive && (Below(drive.directories.front(), other.directories.front(), rest) ||
                               Below(other.directories.front(), drive.directories.front(), rest)))
        drive.overlaps = true;
    }
  }
}

// Without a TALY_DRIVE_X every path is native as it stands; with one, only a
// relative name or a name on a drive of its own that no other overlaps.
bool DriveMap::KeepsAsIs(std::string_view name) const {
  if (drives_.empty()) return true;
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
    std::string rest;
    const std::string& directory = drive.directories.front();
    if (!Below(host, directory, rest) || (found && directory.size() <= longest)) continue;
    longest = directory.size();
    found = true;
    programPath = std::string(1, drive.letter) + ":\\" + rest;
  }
  return found;
}

// Every drive of the system is there: a name is refused only for climbing above
// its root, which the caller checks first.
DrivePlace DriveMap::Place(const std::string& name, std::string& programPath, std::string&) const {
  programPath = name;
  bool lettered = name.size() >= 2 && name[1] == ':';
  if (!lettered && (name.empty() || name[0] != '\\')) return DrivePlace::OnDrive;
  std::string native = Lowered(name);
  if (lettered) {
    const Drive* drive = DriveOf(name[0]);
    if (drive == nullptr || !drive->overlaps) {
      if (drive == nullptr) PlaceHostPath(native, programPath);
      return DrivePlace::OnDrive;
    }
    std::string rest = native.substr(2);
    if (rest.empty() || rest[0] != '\\') rest.insert(0, "\\");
    native = drive->directories.front() + rest;
  }
  PlaceHostPath(native, programPath);
  return DrivePlace::OnDrive;
}

}  // namespace taly::platform
