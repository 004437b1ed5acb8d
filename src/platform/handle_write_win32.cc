// Win32 builds only: WriteFile in a loop until every byte is written.
#include "platform/handle_write_win32.h"

#include <algorithm>

#include "platform/errors_win32.h"

namespace taly::platform {

bool WriteAllToHandle(HANDLE h, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(h, data, chunk, &written, nullptr)) return FailWithLastWin32Error();
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace taly::platform
