// Splitting of program paths into their four parts.
#include "platform/path_parts.h"

namespace taly::platform {

PathPartViews SplitPathViews(std::string_view name, const PathLimits& limits) {
  PathPartViews parts;
  std::size_t pos = 0;
  if (name.size() >= 2 && name[1] == ':') {
    parts.drive = name.substr(0, 2);
    pos = 2;
  }
  // A byte loop from the end: find_last_of with a set compares each byte
  // against the set through a call.
  std::size_t nameStart = name.size();
  while (nameStart > 0 && name[nameStart - 1] != '\\' && name[nameStart - 1] != '/') --nameStart;
  if (nameStart > pos) {
    parts.directory = name.substr(pos, nameStart - pos);
  } else {
    nameStart = pos;
  }
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot >= nameStart) {
    parts.base = name.substr(nameStart, dot - nameStart);
    parts.extension = name.substr(dot);
  } else {
    parts.base = name.substr(nameStart);
  }
  parts.directory = parts.directory.substr(0, limits.directory);
  parts.base = parts.base.substr(0, limits.base);
  parts.extension = parts.extension.substr(0, limits.extension);
  return parts;
}

PathParts SplitPath(const std::string& name, const PathLimits& limits) {
  PathPartViews views = SplitPathViews(name, limits);
  PathParts parts;
  parts.drive.assign(views.drive);
  parts.directory.assign(views.directory);
  parts.base.assign(views.base);
  parts.extension.assign(views.extension);
  return parts;
}

}  // namespace taly::platform
