// The current directory behind a relative path, for console lines.
#include "counters/path_origin.h"

#include <filesystem>
#include <system_error>

#include "counters/list_entry.h"

namespace taly {
namespace {

std::string CurrentDirectory() {
  std::error_code error;
  std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return "the current directory";
  try {
    return here.string();
  } catch (...) {  // a name the narrow character set cannot hold
    return "the current directory";
  }
}

}  // namespace

bool IsRelativePath(std::string_view path) { return !path.empty() && !IsRootedPath(path); }

std::string RelativePathNote(std::string_view path) {
  if (!IsRelativePath(path)) return std::string();
  return " (relative to " + CurrentDirectory() + ")";
}

}  // namespace taly
