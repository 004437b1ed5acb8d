// The drive map of the Win32 build: every drive letter is the system's own; a
// TALY_DRIVE_<LETTER> directory stands for its drive, so a native path inside
// it is that drive's path.
#include "platform/drive_map.h"

#include "platform/ascii_case.h"
#include "platform/process.h"

namespace taly::platform {

// Without a TALY_DRIVE_X every path is native as it stands.
const char DriveMap::kHostSeparator = '\\';
const bool DriveMap::kSystemHasEveryDrive = true;

namespace {

std::string Lowered(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(FoldAscii(c));
    if (c == '/') c = '\\';
  }
  return text;
}

}  // namespace

DriveMap::DriveMap() {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    auto directory = GetEnvironment(std::string("TALY_DRIVE_") + static_cast<char>(RaiseAscii(letter)));
    if (!directory || directory->empty()) continue;
    std::string lowered = Lowered(*directory);
    while (lowered.size() > 1 && lowered.back() == '\\') lowered.pop_back();
    drives_.push_back(Drive{letter, {lowered}});
  }
  MarkOverlaps();
}

// Every drive of the system is there: a name is refused only for climbing above
// its root, which the caller checks first.
DrivePlace DriveMap::Place(const std::string& name, std::string& programPath, std::string&) const {
  programPath = name;
  bool lettered = Lettered(name);
  if (Relative(name)) return DrivePlace::OnDrive;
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
