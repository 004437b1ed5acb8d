// Console output of the Win32 build. The bytes go to the standard handles with
// WriteFile (or WriteConsoleA when standard output is a console), below the C
// runtime, so its text mode never turns "\n" into "\r\n": what the program
// writes is what arrives.
#include <windows.h>
// windows.h names WriteConsoleA this way; the program's own WriteConsole is meant.
#undef WriteConsole

#include <algorithm>

#include "platform/console.h"

namespace taly::platform {
namespace {

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return ::GetConsoleMode(h, &mode) != 0;
}

void WriteAllTo(HANDLE h, std::string_view bytes) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  bool console = IsConsole(h);
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 32768));
    DWORD written = 0;
    bool ok = console ? ::WriteConsoleA(h, bytes.data(), chunk, &written, nullptr) != 0
                      : ::WriteFile(h, bytes.data(), chunk, &written, nullptr) != 0;
    if (!ok || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

void WriteConsole(std::string_view bytes) { WriteAllTo(::GetStdHandle(STD_OUTPUT_HANDLE), bytes); }

void WriteError(std::string_view bytes) { WriteAllTo(::GetStdHandle(STD_ERROR_HANDLE), bytes); }

}  // namespace taly::platform
