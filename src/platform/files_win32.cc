// Win32 implementation of the file services: native paths, the sharing mode each
// caller names, wildcard lookups over FindFirstFile (directory_index_win32.cc
// keeps one listing a directory while a DirectoryIndexScope lives), and the log
// files of the platform written with CR LF line ends.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/directory_index_win32.h"
#include "platform/errors.h"
#include "platform/errors_win32.h"
#include "platform/fault_injection.h"
#include "platform/file_name_match.h"
#include "platform/files.h"
#include "platform/handle_write_win32.h"
#include "platform/native_paths_win32.h"

namespace taly::platform {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::intptr_t AsStored(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

DWORD ShareFlags(Share share) {
  switch (share) {
    case Share::DenyNone:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
    case Share::DenyWrite:
      return FILE_SHARE_READ;
    case Share::DenyReadWrite:
      break;
  }
  return 0;
}

HANDLE OpenNative(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  std::string native = ToNativePath(path);
  HANDLE h = ::CreateFileA(native.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) FailWithLastWin32Error();
  return h;
}

// A missing file or directory on the path, as opposed to one that exists but
// cannot be opened; an unknown drive counts as a failure, not as missing.
OpenResult ClassifyOpenFailure(const std::string& path, DWORD code) {
  if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) return OpenResult::Failed;
  std::string native = ToNativePath(path);
  if (native.size() >= 2 && native[1] == ':') {
    std::string root = native.substr(0, 2) + "\\";
    if (::GetDriveTypeA(root.c_str()) == DRIVE_NO_ROOT_DIR) return OpenResult::Failed;
  }
  return OpenResult::Missing;
}

// Seconds since 1970 of a FILETIME (100 ns steps since 1601).
std::time_t ToUnixTime(const FILETIME& stamp) {
  ULARGE_INTEGER value;
  value.LowPart = stamp.dwLowDateTime;
  value.HighPart = stamp.dwHighDateTime;
  constexpr std::uint64_t kEpochDifference = 11644473600ULL;
  return static_cast<std::time_t>(value.QuadPart / 10000000ULL - kEpochDifference);
}

// "\n" written as "\r\n", as the C runtime's text mode does.
std::string WithCrLf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 32);
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::optional<DirEntry> FirstByName(const FoundFiles& found) {
  if (found.empty()) {
    SetLastErrorFromSystem(ENOENT);
    return std::nullopt;
  }
  auto first = std::min_element(found.begin(), found.end(),
                                [](const auto& a, const auto& b) { return a.first < b.first; });
  DirEntry result = DosStamp(ToUnixTime(first->second));
  result.name = first->first;
  return result;
}

}  // namespace

OpenResult InputFile::Open(const std::string& path, Share share) {
  Close();
  HANDLE h = OpenNative(path, GENERIC_READ, ShareFlags(share), OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return ClassifyOpenFailure(path, ::GetLastError());
  handle_ = AsStored(h);
  return OpenResult::Ok;
}

long long InputFile::Read(char* buffer, std::size_t size) {
  if (ShouldFailRead(size)) {
    SetLastErrorFromSystem(EIO);
    return -1;
  }
  DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD got = 0;
  if (!::ReadFile(AsHandle(handle_), buffer, chunk, &got, nullptr)) {
    FailWithLastWin32Error();
    return -1;
  }
  return got;
}

bool InputFile::Seek(std::uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(AsHandle(handle_), distance, nullptr, FILE_BEGIN)) return FailWithLastWin32Error();
  return true;
}

bool InputFile::Size(std::uint64_t& size) {
  LARGE_INTEGER value;
  if (!::GetFileSizeEx(AsHandle(handle_), &value)) return FailWithLastWin32Error();
  size = static_cast<std::uint64_t>(value.QuadPart);
  return true;
}

void InputFile::Close() {
  if (handle_ != kClosed) ::CloseHandle(AsHandle(handle_));
  handle_ = kClosed;
}

bool AppendFile::OpenForAppending(const std::string& path) {
  HANDLE h = OpenNative(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
  if (h == INVALID_HANDLE_VALUE) return false;
  ForgetDirectoryListings();
  handle_ = AsStored(h);
  return true;
}

void AppendFile::WriteBuffer() { WriteAllToHandle(AsHandle(handle_), buffer_.data(), buffer_.size()); }

void AppendFile::CloseHandle() { ::CloseHandle(AsHandle(handle_)); }

std::string TextFileBytes(std::string_view text) { return WithCrLf(text); }

OpenResult QueryFile(const std::string& path, FileInfo& info) {
  HANDLE h = OpenNative(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return ClassifyOpenFailure(path, ::GetLastError());
  BY_HANDLE_FILE_INFORMATION data;
  bool ok = ::GetFileInformationByHandle(h, &data) != 0;
  if (!ok) FailWithLastWin32Error();
  ::CloseHandle(h);
  if (!ok) return OpenResult::Failed;
  info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info.lastWrite = ToUnixTime(data.ftLastWriteTime);
  info.lastAccess = ToUnixTime(data.ftLastAccessTime);
  return OpenResult::Ok;
}

bool CanOpenReadWrite(const std::string& path) {
  HANDLE h = OpenNative(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

bool FileExists(const std::string& path) {
  std::string native = ToNativePath(path);
  return ::GetFileAttributesA(native.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The size a directory entry shows may lag behind appends through a handle
// another program holds: the file itself is asked.
bool FileSizeOf(const std::string& path, std::uint64_t& size) {
  InputFile file;
  return file.Open(path, Share::DenyNone) == OpenResult::Ok && file.Size(size);
}

// Win32 gives no such hint for a file's cached pages.
void LetCachedPagesGo(const std::string& /*path*/) {}

// Win32 commits a buffer's pages as they are first touched; no hint is given.
void ReadyFreshMemory(char* /*data*/, std::size_t /*size*/) {}

bool RemoveFile(const std::string& path) {
  if (ShouldFail(FaultPoint::Remove)) {
    SetLastErrorFromSystem(EACCES);
    return false;
  }
  std::string native = ToNativePath(path);
  if (!::DeleteFileA(native.c_str())) return FailWithLastWin32Error();
  ForgetDirectoryListings();
  return true;
}

std::optional<DirEntry> FindFirstMatch(const std::string& pathPattern) {
  std::string native = ToNativePath(pathPattern);
  std::size_t sep = pathPattern.find_last_of("\\/:");
  std::string pattern = pathPattern.substr(sep == std::string::npos ? 0 : sep + 1);
  FoundFiles found;
  if (const FoundFiles* listing = ListingOf(native)) {
    for (const auto& file : *listing) {
      if (FileNameMatches(pattern.c_str(), file.first.c_str())) found.push_back(file);
    }
  } else if (!SearchFiles(native, pattern, found)) {
    return std::nullopt;
  }
  return FirstByName(found);
}

std::optional<std::string> SpelledName(const std::string& path) {
  std::string native = ToNativePath(path);
  if (native.find_first_of("*?") != std::string::npos) return std::nullopt;
  WIN32_FIND_DATAA entry;
  HANDLE search = ::FindFirstFileA(native.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  ::FindClose(search);
  return std::string(entry.cFileName);
}

std::string HostPathOf(const std::string& path) { return ToNativePath(path); }

}  // namespace taly::platform
