// Splitting of program paths into their four parts.
#include "platform/path_parts.h"

namespace taly::platform {

PathParts SplitPath(const std::string& name, const PathLimits& limits) {
  PathParts parts;
  std::size_t pos = 0;
  if (name.size() >= 2 && name[1] == ':') {
    parts.drive = name.substr(0, 2);
    pos = 2;
  }
  std::size_t lastSep = name.find_last_of("\\/");
  std::size_t nameStart = pos;
  if (lastSep != std::string::npos && lastSep >= pos) {
    parts.directory = name.substr(pos, lastSep + 1 - pos);
    nameStart = lastSep + 1;
  }
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot >= nameStart) {
    parts.base = name.substr(nameStart, dot - nameStart);
    parts.extension = name.substr(dot);
  } else {
    parts.base = name.substr(nameStart);
  }
  if (parts.directory.size() > limits.directory) parts.directory.resize(limits.directory);
  if (parts.base.size() > limits.base) parts.base.resize(limits.base);
  if (parts.extension.size() > limits.extension) parts.extension.resize(limits.extension);
  return parts;
}

}  // namespace taly::platform
