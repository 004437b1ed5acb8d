// Win32 implementation of the safe file replacement: a new file beside the target,
// FlushFileBuffers, a complete copy for the backup, and MoveFileEx with
// write-through over the target, whose attributes the new file takes over.
//
// ReplaceFile is not used: when its last rename fails it can leave the target's
// name without a file (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), and the name of a
// sysop's list must always name a complete file.
#include <windows.h>

#include <cerrno>

#include "platform/directory_index_win32.h"
#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "platform/native_paths_win32.h"
#include "platform/replacement_file.h"
#include "platform/win32_errors.h"
#include "platform/win32_handle_write.h"

namespace taly::platform {
namespace {

constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool Fail(int number) {
  SetLastErrorFromSystem(number);
  return false;
}

std::string DirectoryOf(const std::string& nativePath) {
  std::size_t sep = nativePath.find_last_of("\\/:");
  if (sep == std::string::npos) return std::string();
  return nativePath.substr(0, sep + 1);
}

// A name beside the target that no other file has: "~tly<pid>-<n>.tmp".
std::string TemporaryName(const std::string& directory) {
  static unsigned counter = 0;
  return directory + "~tly" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter) + ".tmp";
}

// Creates a new file under a fresh temporary name beside the target.
HANDLE CreateBeside(const std::string& nativeTarget, std::string& tempName) {
  std::string directory = DirectoryOf(nativeTarget);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = TemporaryName(directory);
    HANDLE h = ::CreateFileA(tempName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  FailWithLastWin32Error();
  tempName.clear();
  return INVALID_HANDLE_VALUE;
}

// Copies the file at from into a new file beside to, then moves it over to.
bool CopyWhole(const std::string& from, const std::string& to) {
  std::string temp = TemporaryName(DirectoryOf(to));
  if (!::CopyFileA(from.c_str(), temp.c_str(), TRUE)) return FailWithLastWin32Error();
  if (::MoveFileExA(temp.c_str(), to.c_str(), kMoveFlags)) return true;
  FailWithLastWin32Error();
  ::DeleteFileA(temp.c_str());
  return false;
}

// Keeps the current target under the backup name; the target itself stays, and
// an older backup is replaced only by a complete one. A copy, not a hard link:
// while the BBS holds the list open without delete sharing, a second name of
// that file could be neither renamed nor removed again.
bool MakeBackup(const std::string& target, const std::string& backup) { return CopyWhole(target, backup); }

// The path with its last component spelled as the existing file spells it, so
// that a list called FILES.BBS keeps that name when "files.bbs" is rewritten.
std::string ExactSpelling(const std::string& nativePath) {
  if (nativePath.find_first_of("*?") != std::string::npos) return nativePath;
  WIN32_FIND_DATAA entry;
  HANDLE search = ::FindFirstFileA(nativePath.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return nativePath;
  ::FindClose(search);
  return DirectoryOf(nativePath) + entry.cFileName;
}

bool MoveOver(const std::string& temp, const std::string& target) {
  if (ShouldFail(FaultPoint::Rename)) return Fail(EACCES);
  if (!::MoveFileExA(temp.c_str(), target.c_str(), kMoveFlags)) return FailWithLastWin32Error();
  return true;
}

// Moves the new file over the target, whose attributes it takes over: a
// read-only list is replaced (as on the other platforms) and is read-only again.
bool MoveIntoPlace(const std::string& temp, const std::string& target) {
  DWORD attributes = ::GetFileAttributesA(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return MoveOver(temp, target);
  ::SetFileAttributesA(target.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  bool moved = MoveOver(temp, target);
  ::SetFileAttributesA(target.c_str(), attributes);
  return moved;
}

}  // namespace

bool ReplacementFile::Begin(const std::string& target) {
  Abandon();
  failed_ = false;
  pending_.clear();
  targetHost_ = ExactSpelling(ToNativePath(target));
  if (ShouldFail(FaultPoint::Create)) return Fail(EACCES);
  HANDLE h = CreateBeside(targetHost_, tempHost_);
  if (h == INVALID_HANDLE_VALUE) return false;
  ForgetDirectoryListings();
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

bool ReplacementFile::WriteToTemp(const char* data, std::size_t size) {
  if (size > 0 && ShouldFail(FaultPoint::Write)) return Fail(ENOSPC);
  return WriteAllToHandle(AsHandle(handle_), data, size);
}

void ReplacementFile::CloseTemp() {
  ::CloseHandle(AsHandle(handle_));
  handle_ = -1;
}

void ReplacementFile::RemoveTemp() {
  ::DeleteFileA(tempHost_.c_str());
  ForgetDirectoryListings();
  tempHost_.clear();
}

bool ReplacementFile::Commit(const std::string& backupPath) {
  if (handle_ == -1) return false;
  bool ok = FlushPending();
  ReplacementStep();
  if (ok && ShouldFail(FaultPoint::Flush)) ok = Fail(EIO);
  if (ok && !::FlushFileBuffers(AsHandle(handle_))) ok = FailWithLastWin32Error();
  CloseTemp();
  ReplacementStep();
  bool hadTarget = ::GetFileAttributesA(targetHost_.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (ok && hadTarget && !backupPath.empty()) {
    ok = MakeBackup(targetHost_, ExactSpelling(ToNativePath(backupPath)));
    ReplacementStep();
  }
  ok = ok && MoveIntoPlace(tempHost_, targetHost_);
  ForgetDirectoryListings();
  if (!ok) {
    RemoveTemp();
    return false;
  }
  tempHost_.clear();
  ReplacementStep();
  return true;
}

}  // namespace taly::platform
