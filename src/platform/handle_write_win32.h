// Win32 builds only: writing a whole run of bytes to an open file handle, in the
// pieces WriteFile takes, for the append files and the replacement file alike.
#pragma once

#include <windows.h>

#include <cstddef>

namespace taly::platform {

// Writes all size bytes at data to h; false (with the last error set) on a failure.
bool WriteAllToHandle(HANDLE h, const char* data, std::size_t size);

}  // namespace taly::platform
