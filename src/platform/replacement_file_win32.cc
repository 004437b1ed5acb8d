// Win32 implementation of the safe file replacement: a new file beside the target,
// FlushFileBuffers, a complete copy for the backup, and MoveFileEx with
// write-through over the target, whose attributes the new file takes over.
// The target is taken as a plain file: a symbolic link or the owner is not kept.
//
// ReplaceFile is not used: when its last rename fails it can leave the target's
// name without a file (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), and the name of a
// sysop's list must always name a complete file.
#include <windows.h>

#include "platform/directory_index_win32.h"
#include "platform/errors_win32.h"
#include "platform/handle_write_win32.h"
#include "platform/native_paths_win32.h"
#include "platform/replacement_file.h"
#include "platform/replacement_names.h"

namespace taly::platform {
namespace {

constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::string DirectoryOf(const std::string& nativePath) {
  std::size_t sep = nativePath.find_last_of("\\/:");
  if (sep == std::string::npos) return std::string();
  return nativePath.substr(0, sep + 1);
}

// A temporary name beside the file that no other file of this process has.
std::string TemporaryNameBeside(const std::string& nativePath) {
  static unsigned counter = 0;
  std::string directory = DirectoryOf(nativePath);
  return directory + TemporaryFileName(nativePath.substr(directory.size()), ::GetCurrentProcessId(),
                                       std::to_string(++counter));
}

// Creates a new file under a fresh temporary name beside the target.
HANDLE CreateBeside(const std::string& nativeTarget, std::string& tempName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = TemporaryNameBeside(nativeTarget);
    HANDLE h = ::CreateFileA(tempName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      ForgetDirectoryListings();
      return h;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  FailWithLastWin32Error();
  tempName.clear();
  return INVALID_HANDLE_VALUE;
}

// Copies the file at from into a new file beside to, then moves it over to.
bool CopyWhole(const std::string& from, const std::string& to) {
  std::string temp = TemporaryNameBeside(to);
  if (!::CopyFileA(from.c_str(), temp.c_str(), TRUE)) return FailWithLastWin32Error();
  ForgetDirectoryListings();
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
  bool moved = ::MoveFileExA(temp.c_str(), target.c_str(), kMoveFlags);
  ForgetDirectoryListings();
  return moved || FailWithLastWin32Error();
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

// The key of a file on Win32: its full path, in lower case (the system's
// names ignore case, and no link is followed here).
std::string KeyOfNativePath(const std::string& nativePath) {
  char full[MAX_PATH * 4];
  DWORD length = ::GetFullPathNameA(nativePath.c_str(), sizeof full, full, nullptr);
  std::string key = length > 0 && length < sizeof full ? std::string(full, length) : nativePath;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
  }
  return "path " + key;
}

}  // namespace

std::string ReplacementTargetKey(const std::string& targetPath) { return KeyOfNativePath(ToNativePath(targetPath)); }

std::string ReplacementFile::TargetKey() const { return KeyOfNativePath(targetHost_); }

bool ReplacementFile::FindTargetHost(const std::string& target) {
  targetHost_ = ExactSpelling(ToNativePath(target));
  behindLink_ = false;
  return true;
}

bool ReplacementFile::CreateTemp() {
  HANDLE h = CreateBeside(targetHost_, tempHost_);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

bool ReplacementFile::WriteToTemp(const char* data, std::size_t size) {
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

// Nothing to start: FlushFileBuffers of each file is the whole of the sync.
void ReplacementFile::StartWriteback() {}

// The attributes are taken over at the move (MoveIntoPlace); Win32 keeps no owner.
void ReplacementFile::TakeOverOwnerAndMode() {}

// Each old backup is let go of as it is replaced.
ReplacementFile::OldBackupRelease::OldBackupRelease(bool) {}
ReplacementFile::OldBackupRelease::~OldBackupRelease() = default;

// Windows has no flush of a whole volume that an ordinary user may ask for:
// each file is synced by itself.
std::vector<std::vector<ReplacementFile*>> ReplacementFile::BatchesByFileSystem(const std::vector<ReplacementFile*>&,
                                                                                std::size_t) {
  return {};
}

int ReplacementFile::FlushHandleOf(const std::vector<ReplacementFile*>&) { return -1; }

int ReplacementFile::FlushFileSystemThrough(int) { return ERROR_NOT_SUPPORTED; }

bool ReplacementFile::RoomForTwoBatches(std::size_t) { return false; }

bool ReplacementFile::SyncTemp() { return ::FlushFileBuffers(AsHandle(handle_)) || FailWithLastWin32Error(); }

bool ReplacementFile::TargetExists() const {
  return ::GetFileAttributesA(targetHost_.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ReplacementFile::CopyTargetTo(const std::string& backupPath) {
  return MakeBackup(targetHost_, ExactSpelling(ToNativePath(backupPath)));
}

bool ReplacementFile::MoveTempOverTarget() { return MoveIntoPlace(tempHost_, targetHost_); }

// MoveFileEx with MOVEFILE_WRITE_THROUGH returns only once the move is on disk.
std::string ReplacementFile::DirectoryToSync() const { return std::string(); }

void ReplacementFile::SyncDirectory(const std::string&) {}

void ReplacementFile::SyncDirectories(const std::vector<std::string>&) {}

}  // namespace taly::platform
