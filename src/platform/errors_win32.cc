// Mapping of Win32 error codes to errno numbers, following the C runtime's own
// table for the codes that file operations give.
#include "platform/errors_win32.h"

#include <windows.h>

#include <cerrno>

#include "platform/errors.h"

namespace taly::platform {
namespace {

// Translates a Win32 code through a linear search of a fixed table and passes the errno number to
// SetLastErrorFromSystem, which stores it with the C library's text. Several codes share one
// number, so the original code cannot be recovered afterwards: a sharing violation and a denied
// access both end as EACCES.
struct CodeMapping {
  DWORD code;
  int number;
};

constexpr CodeMapping kMappings[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},      {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},       {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},        {ERROR_INVALID_NAME, ENOENT},
    {ERROR_NO_MORE_FILES, ENOENT},       {ERROR_FILENAME_EXCED_RANGE, ENOENT},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE}, {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},   {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EACCES},       {ERROR_CURRENT_DIRECTORY, EACCES},
    {ERROR_INVALID_HANDLE, EBADF},       {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},         {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_FILE_EXISTS, EEXIST},         {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},           {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},    {ERROR_BROKEN_PIPE, EPIPE},
};

int ErrnoOf(DWORD code) {
  for (const CodeMapping& mapping : kMappings) {
    if (mapping.code == code) return mapping.number;
  }
  // A code without a row still counts as a failure, never as 0.
  return EINVAL;
}

}  // namespace

void SetLastErrorFromWin32(unsigned long code) { SetLastErrorFromSystem(ErrnoOf(code)); }

bool FailWithLastWin32Error() {
  // Call this right after the failing call, because another Win32 call in between may overwrite
  // the thread's last error.
  SetLastErrorFromWin32(::GetLastError());
  return false;
}

}  // namespace taly::platform
