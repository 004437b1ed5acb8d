// Win32 removal of the temporary files of killed runs: one listing of the
// target's directory; each leftover's maker checked with OpenProcess.
#include <windows.h>

#include "platform/directory_index_win32.h"
#include "platform/errors.h"
#include "platform/errors_win32.h"
#include "platform/native_paths_win32.h"
#include "platform/replacement_leftovers.h"
#include "platform/replacement_names.h"

namespace taly::platform {
namespace {

std::string DirectoryOf(const std::string& nativePath) {
  std::size_t sep = nativePath.find_last_of("\\/:");
  if (sep == std::string::npos) return std::string();
  return nativePath.substr(0, sep + 1);
}

// Whether the process may still be running: only a process id that the system
// does not know, or a process that has ended, is a "no".
bool MayBeRunning(unsigned long pid) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return running;
}

bool IsLeftover(const WIN32_FIND_DATAA& entry, const std::string& targetName) {
  unsigned long pid = 0;
  if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return false;
  return IsTemporaryNameFor(entry.cFileName, targetName, pid) && !MayBeRunning(pid);
}

}  // namespace

LeftoverCleanup RemoveReplacementLeftovers(const std::string& targetPath, int& removed) {
  std::string native = ToNativePath(targetPath);
  std::string directory = DirectoryOf(native);
  std::string targetName = native.substr(directory.size());
  WIN32_FIND_DATAA entry;
  HANDLE search = ::FindFirstFileA((directory + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return LeftoverCleanup::Done;
    SetLastErrorFromWin32(code);
    return LeftoverCleanup::DirectoryUnreadable;
  }
  do {
    if (IsLeftover(entry, targetName) && ::DeleteFileA((directory + entry.cFileName).c_str())) ++removed;
  } while (::FindNextFileA(search, &entry));
  ::FindClose(search);
  if (removed > 0) ForgetDirectoryListings();
  return LeftoverCleanup::Done;
}

}  // namespace taly::platform
