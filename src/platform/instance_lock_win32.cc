// The single-instance marker of the Win32 build: a named mutex per control file.
// The system destroys the mutex when the last handle to it closes, which happens
// at the latest when the process ends, so a crashed run never blocks the next.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/errors_win32.h"
#include "platform/instance_lock.h"
#include "platform/native_paths_win32.h"

namespace taly::platform {
namespace {

HANDLE g_marker = nullptr;

// The control file's full path in lower case: "taly.ctl" run from c:\bbs and
// "C:\BBS\TALY.CTL" name the same file on a system that ignores case.
std::string CanonicalKey(const std::string& controlFile) {
  std::string native = ToNativePath(controlFile);
  std::vector<char> buffer(MAX_PATH);
  DWORD n = ::GetFullPathNameA(native.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (n >= buffer.size()) {
    buffer.resize(n + 1);
    n = ::GetFullPathNameA(native.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  }
  std::string key = (n > 0 && n < buffer.size()) ? std::string(buffer.data(), n) : native;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c == '/') c = '\\';
  }
  return key;
}

// Object names may not hold backslashes and are limited in length: the key is
// hashed (64-bit FNV-1a) into the name.
std::string MutexName(const std::string& key) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ULL;
  char name[64];
  std::snprintf(name, sizeof name, "Global\\TALY-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

InstanceLockScope InstanceLockKind() { return InstanceLockScope::PerControlFile; }

InstanceLockResult AcquireInstanceLock(const std::string& key) {
  ReleaseInstanceLock();
  HANDLE marker = ::CreateMutexA(nullptr, FALSE, MutexName(CanonicalKey(key)).c_str());
  if (marker == nullptr) {
    // A mutex made by another account exists but may not be opened by this one.
    if (::GetLastError() == ERROR_ACCESS_DENIED) return InstanceLockResult::HeldElsewhere;
    FailWithLastWin32Error();
    return InstanceLockResult::NotAvailable;
  }
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(marker);
    return InstanceLockResult::HeldElsewhere;
  }
  g_marker = marker;
  return InstanceLockResult::Acquired;
}

void ReleaseInstanceLock() {
  if (g_marker != nullptr) ::CloseHandle(g_marker);
  g_marker = nullptr;
}

}  // namespace taly::platform
