// Where a file name from a log lies among the program's drives: the drive a host
// path belongs to, and the drives that are not mapped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace taly::platform {

// Where a name lies: on one of the program's drives (or relative, taken as it
// stands), on a drive that is not mapped, or outside every mapped drive.
enum class DrivePlace { OnDrive, DriveNotMapped, OutsideDrives };

// The program's drives as the environment maps them when the map is made.
class DriveMap {
 public:
  // Reads the mapping of every drive letter once.
  DriveMap();

  // Places a name without "." or ".." parts (lower case, backslashes): a path
  // whose host file lies under a mapped drive's directory becomes that drive's
  // path of it ("/home/bbs/files/x.zip" under TALY_DRIVE_C=/home/bbs gives
  // "c:\files\x.zip"; the drive with the longest directory wins). A relative
  // name stays as it is. For DriveNotMapped and OutsideDrives, reason says why
  // (naming the variable to set for a drive that is not mapped).
  DrivePlace Place(const std::string& name, std::string& programPath, std::string& reason) const;

  // Whether Place would give the name as it stands without looking further: a
  // relative name, or one on a mapped drive whose directory no other drive's
  // overlaps (nearly every name of a log). Costs no allocation.
  bool KeepsAsIs(std::string_view name) const;

 private:
  struct Drive {
    char letter;
    std::vector<std::string> directories;  // the host directory, as set and as resolved; lower case
    bool overlaps = false;                 // another drive's directory holds this one's, or lies in it
    bool holdsAnother = false;             // a directory other than its own first one lies in that one
  };
  // The separator of the host's paths, as the drives' directories are kept.
  static const char kHostSeparator;
  // Whether every drive letter is the system's own when no drive is mapped.
  static const bool kSystemHasEveryDrive;

  // Whether a name begins with a drive letter ("c:...").
  static bool Lettered(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }
  // Whether a name is relative: no drive letter and no root.
  static bool Relative(std::string_view name) { return !Lettered(name) && (name.empty() || name[0] != '\\'); }
  // The mapped drive of a letter, or null.
  const Drive* DriveOf(char letter) const;
  // Marks every drive whose directory holds another's or lies in it, and every
  // drive whose first directory holds any other directory of the map.
  void MarkOverlaps();
  // Place's answer for a name on a drive that overlaps others but holds none:
  // the drive with the longest directory holding the name's host path is that
  // drive itself, so its path is the name below the root in lower case. Made
  // in path's own room (a log's names are placed one after the other).
  static void OnInnermostDrive(char letter, std::string_view rest, std::string& path);
  // Places a host path (lower case, host separators) on the drive with the longest directory that holds it.
  bool PlaceHostPath(const std::string& host, std::string& programPath) const;

  std::vector<Drive> drives_;
};

}  // namespace taly::platform
