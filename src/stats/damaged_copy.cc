// The copy of a damaged stat file, written whole through a replacement file so
// that a failure never leaves half a copy under the copy's name.
#include "stats/damaged_copy.h"

#include <cerrno>

#include "lists/text_case.h"
#include "lists/text_format.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/path_parts.h"
#include "platform/replacement_file.h"

namespace taly {
namespace {

constexpr int kNumberedCopies = 99;

bool WriteCopy(const std::string& copyPath, std::string_view bytes) {
  platform::ReplacementFile copy;
  return copy.Begin(copyPath) && copy.Write(bytes) && copy.Commit();
}

bool HoldsBytes(const std::string& path, std::string_view bytes) {
  std::string held;
  return platform::ReadWholeFile(path, platform::Share::DenyNone, held) == platform::OpenResult::Ok && held == bytes;
}

}  // namespace

std::vector<std::string> DamagedCopyCandidates(const std::string& statPath) {
  platform::PathParts parts = platform::SplitPath(statPath);
  std::string stem = parts.Folder() + parts.base;
  std::vector<std::string> names{stem + ".bad"};
  for (int i = 1; i <= kNumberedCopies; ++i) names.push_back(stem + Format(".b%02d", i));
  std::string self = ToLowerAscii(statPath);
  std::erase_if(names, [&self](const std::string& name) { return ToLowerAscii(name) == self; });
  return names;
}

// Every taken name is compared before a free one is chosen: a copy whose earlier
// neighbour was deleted by the sysop still counts as kept.
DamagedCopyPlace FindDamagedCopyPlace(const std::string& statPath, std::string_view bytes, std::string& copyPath) {
  std::string firstFree;
  for (const std::string& candidate : DamagedCopyCandidates(statPath)) {
    if (!platform::FileExists(candidate)) {
      if (firstFree.empty()) firstFree = candidate;
    } else if (HoldsBytes(candidate, bytes)) {
      copyPath = candidate;
      return DamagedCopyPlace::kEarlierCopy;
    }
  }
  if (firstFree.empty()) {
    platform::SetLastError(EEXIST, "every name for a copy of the damaged stat file is taken");
    return DamagedCopyPlace::kNoNameLeft;
  }
  copyPath = firstFree;
  return DamagedCopyPlace::kFreeName;
}

DamagedCopyResult KeepDamagedCopy(const std::string& statPath, std::string_view bytes, std::string& copyPath) {
  std::string place;
  switch (FindDamagedCopyPlace(statPath, bytes, place)) {
    case DamagedCopyPlace::kEarlierCopy:
      copyPath = place;
      return DamagedCopyResult::kAlreadyKept;
    case DamagedCopyPlace::kFreeName:
      if (!WriteCopy(place, bytes)) return DamagedCopyResult::kNotKept;
      copyPath = place;
      return DamagedCopyResult::kWritten;
    case DamagedCopyPlace::kNoNameLeft:
      break;
  }
  return DamagedCopyResult::kNotKept;
}

}  // namespace taly
