// Splitting a program path into drive, directory, base name and extension, with the
// name-part limits of the platform the program is built for.
#pragma once

#include <string>
#include <string_view>

#include "platform/name_limits.h"

namespace taly::platform {

// A name split into its four parts; drive + directory + base + extension is the
// name again unless a part was cut to its limit.
struct PathParts {
  std::string drive;      // "c:" when the second character is a colon, else empty
  std::string directory;  // up to and including the last backslash or slash
  std::string base;
  std::string extension;  // from the last dot after the directory, dot included

  // The drive followed by the directory.
  std::string Folder() const { return drive + directory; }
};

// The four parts of a name as views into it, each cut to its limit.
struct PathPartViews {
  std::string_view drive;
  std::string_view directory;
  std::string_view base;
  std::string_view extension;
  // Whether no part was cut: the parts, in order, are the whole name.
  bool Whole(std::string_view name) const {
    return drive.size() + directory.size() + base.size() + extension.size() == name.size();
  }
  // The drive followed by the directory, as a view into a whole name.
  std::string_view Folder(std::string_view name) const { return name.substr(0, drive.size() + directory.size()); }
};

// Splits a name on backslash or forward slash without copying it; each part is
// cut to its limit.
PathPartViews SplitPathViews(std::string_view name, const PathLimits& limits);

// Splits a name on backslash or forward slash; each part is cut to its limit.
PathParts SplitPath(const std::string& name, const PathLimits& limits);

// Splits a name with the limits of this build.
inline PathParts SplitPath(const std::string& name) { return SplitPath(name, NameLimits()); }

}  // namespace taly::platform
