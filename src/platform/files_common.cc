// The parts of the file services that are the same on every platform: the
// lifetime of the open files, the append files' buffering over the platform's
// handle, whole-file reading on top of InputFile, and DOS date stamps.
#include "platform/files.h"

#include <cerrno>
#include <utility>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fault_injection.h"

namespace taly::platform {

InputFile::~InputFile() { Close(); }

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)), sizeAtOpen_(std::exchange(other.sizeAtOpen_, kSizeUnknown)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kClosed);
    sizeAtOpen_ = std::exchange(other.sizeAtOpen_, kSizeUnknown);
  }
  return *this;
}

AppendFile::~AppendFile() { Close(); }

bool AppendFile::Open(const std::string& path, bool text) {
  Close();
  if (ShouldFail(FaultPoint::Create)) {
    SetLastErrorFromSystem(EACCES);
    return false;
  }
  if (!OpenForAppending(path)) return false;
  text_ = text;
  return true;
}

void AppendFile::Write(std::string_view bytes) {
  if (text_) {
    buffer_.append(TextFileBytes(bytes));
  } else {
    buffer_.append(bytes);
  }
  if (buffer_.size() >= (1u << 16)) Flush();
}

void AppendFile::Flush() {
  if (handle_ == kClosed || buffer_.empty()) return;
  WriteBuffer();
  buffer_.clear();
}

void AppendFile::Close() {
  if (handle_ == kClosed) return;
  Flush();
  CloseHandle();
  handle_ = kClosed;
}

OpenResult ReadWholeFile(const std::string& path, Share share, std::string& bytes) {
  InputFile file;
  OpenResult result = file.Open(path, share);
  if (result != OpenResult::Ok) return result;
  // Read in place: room for the size the file has now and a byte more, so that
  // the read that finds the end is the second one; a file that grows meanwhile
  // gets more room as it needs it.
  // The room of a file of megabytes has its pages made ready in one go.
  constexpr std::size_t kLargeRoom = std::size_t{1} << 20;
  std::uint64_t size = 0;
  if (!file.Size(size)) size = 0;
  std::size_t room = static_cast<std::size_t>(size) + 1;
  if (room >= kLargeRoom && bytes.capacity() < room) {
    bytes = std::string();
    bytes.reserve(room);
    ReadyFreshMemory(bytes.data(), bytes.capacity());
  }
  bytes.resize(room);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    long long n = file.Read(bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      bytes.resize(filled);
      return OpenResult::Failed;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return OpenResult::Ok;
}

DirEntry DosStamp(std::time_t when) {
  LocalTime t = ToLocalTime(when);
  DirEntry e;
  int year = t.year < 1980 ? 0 : t.year - 1980;
  e.dosDate = static_cast<std::uint16_t>(year * 512 + t.month * 32 + t.day);
  e.dosTime = static_cast<std::uint16_t>(t.hour * 2048 + t.minute * 32 + t.second / 2);
  return e;
}

}  // namespace taly::platform
