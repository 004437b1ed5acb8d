// Win32 builds only: turns the system's error codes into the errno-style numbers
// and texts that the rest of the program reports, as the C runtime would.
#pragma once

namespace taly::platform {

// Records the Win32 error code (from GetLastError) as the last platform error.
void SetLastErrorFromWin32(unsigned long code);

// Records GetLastError() as the last platform error and gives false.
bool FailWithLastWin32Error();

}  // namespace taly::platform
