// Files behind the platform seam. Every open, create, rename, delete, query and
// directory search takes the program's own path strings (DOS-style, usually lower
// case); only the implementation turns them into paths of the host system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace taly::platform {

// Who else may use a file while we hold it open.
enum class Share { DenyNone, DenyWrite, DenyReadWrite };

// Outcome of an open: a missing file (or directory on its path) is told apart from
// one that exists but cannot be opened (locked, no permission, unmapped drive).
enum class OpenResult { Ok, Missing, Failed };

// A file opened for binary reading; closed by its destructor.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;

  // Opens the file for reading, untranslated, with the given sharing mode.
  OpenResult Open(const std::string& path, Share share);
  bool IsOpen() const { return handle_ != kClosed; }
  // Reads up to size bytes; gives the number read, 0 at the end, -1 on an error.
  long long Read(char* buffer, std::size_t size);
  // Moves to an absolute byte offset.
  bool Seek(std::uint64_t offset);
  // The file's current size in bytes (until the first read or seek, the size
  // the open found, where the open had to look at the file anyway).
  bool Size(std::uint64_t& size);
  void Close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  static constexpr std::int64_t kSizeUnknown = -1;
  std::intptr_t handle_ = kClosed;
  std::int64_t sizeAtOpen_ = kSizeUnknown;
};

// Reads a whole file into bytes.
OpenResult ReadWholeFile(const std::string& path, Share share, std::string& bytes);

// A file opened for appending (created when missing): the activity log and the
// upload log. In text mode "\n" is written as the platform's line end.
class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  bool Open(const std::string& path, bool text);
  bool IsOpen() const { return handle_ != kClosed; }
  // Buffers the bytes; they reach the file on Flush, Close or a full buffer.
  void Write(std::string_view bytes);
  void Flush();
  void Close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;
  bool text_ = false;
  std::string buffer_;

  // The primitives each platform supplies (files_<platform>.cc).
  // Opens the file for appending, created when missing, and sets handle_;
  // false with the last error set.
  bool OpenForAppending(const std::string& path);
  // Writes the whole buffer at the end of the file.
  void WriteBuffer();
  // Closes the handle.
  void CloseHandle();
};

// The bytes that a text-mode AppendFile writes for text: each "\n" as the
// platform's line end.
std::string TextFileBytes(std::string_view text);

// Size and time stamps of a file.
struct FileInfo {
  std::uint64_t size = 0;
  std::time_t lastWrite = 0;
  std::time_t lastAccess = 0;
};

// Opens the file for reading (deny none) and queries its size and stamps.
OpenResult QueryFile(const std::string& path, FileInfo& info);

// Whether the file can be opened for reading and writing at this moment; the file
// is closed again at once and never created.
bool CanOpenReadWrite(const std::string& path);

// Whether a file of that name exists (case ignored as the platform does).
bool FileExists(const std::string& path);

// The size of the file at path as a reader that opens it now would find it;
// false, with the last error set, when it cannot be found or sized. Where the
// host keeps sizes exact for files others hold open, it does not open the file.
bool FileSizeOf(const std::string& path, std::uint64_t& size);

// Tells the system that the pages it keeps of the file at path in memory will
// not be read soon, so that their memory can take the next writes at once (an
// old backup, about to be replaced by a list of many megabytes); the file's
// bytes stay as they are. A hint only: nothing is reported, the last error is
// kept, and a platform without such a hint does nothing.
void LetCachedPagesGo(const std::string& path);

// Asks the system to give fresh memory about to be filled (size bytes from
// data on) all its pages at once, instead of one at each first touch, which
// costs a list of many megabytes more than reading it. A hint only, as above.
void ReadyFreshMemory(char* data, std::size_t size);

// The path that the system is given for a program path, for messages that name
// a file both ways; the program path itself when its drive is not mapped. The
// last error stays as it was.
std::string HostPathOf(const std::string& path);

// Deletes a file.
bool RemoveFile(const std::string& path);

// A directory entry found by a wildcard search.
struct DirEntry {
  std::string name;         // the entry's name as the file system spells it
  std::uint16_t dosDate = 0;  // (year - 1980) * 512 + month * 32 + day, local time
  std::uint16_t dosTime = 0;  // hours * 2048 + minutes * 32 + seconds / 2
};

// The first ordinary file (no directory, nothing hidden) that matches the last
// component of the path, which may hold "*" and "?"; case is ignored and entries
// are taken in name order, so "first" is the same on every run.
std::optional<DirEntry> FindFirstMatch(const std::string& pathPattern);

// The last component of the path as the file system spells it (FILES.BBS for
// "c:\\files\\files.bbs" on a tree kept in capitals), when a file of that name
// exists; no wildcards. Cheaper than FindFirstMatch: no directory is listed where
// the spelling can be found by name.
std::optional<std::string> SpelledName(const std::string& path);

// DOS packed date and time of a local time stamp.
DirEntry DosStamp(std::time_t when);

}  // namespace taly::platform
