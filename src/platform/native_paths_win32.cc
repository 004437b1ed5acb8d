// Drive substitution of the Win32 build: TALY_DRIVE_X replaces "x:" at the start of
// a path by the directory it names; every other path goes to the system unchanged.
#include "platform/native_paths_win32.h"

#include "platform/process.h"

namespace taly::platform {
namespace {

bool StartsWithDrive(const std::string& path) {
  if (path.size() < 2 || path[1] != ':') return false;
  char c = path[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::optional<std::string> SubstituteFor(char letter) {
  char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  auto directory = GetEnvironment(std::string("TALY_DRIVE_") + upper);
  if (!directory || directory->empty()) return std::nullopt;
  while (directory->size() > 1 && (directory->back() == '\\' || directory->back() == '/')) directory->pop_back();
  return directory;
}

}  // namespace

std::string ToNativePath(const std::string& programPath) {
  if (!StartsWithDrive(programPath)) return programPath;
  auto directory = SubstituteFor(programPath[0]);
  if (!directory) return programPath;
  std::string rest = programPath.substr(2);
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) rest.insert(0, "\\");
  return *directory + rest;
}

}  // namespace taly::platform
