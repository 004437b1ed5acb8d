// Reading, checking and writing the position files of the logs.
#include "logscan/position_memory.h"

#include <cerrno>

#include "lists/byte_cursor.h"
#include "logscan/log_reader.h"
#include "logscan/scan_log.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/replacement_file.h"

namespace taly {
namespace {

// One byte more than the largest valid file, so that an oversized one shows.
constexpr std::size_t kReadLimit = kPositionHeader + kMaxRememberedLine + 1;

}  // namespace

PositionFileRead ReadPositionFile(const std::string& path, LogPosition& position) {
  platform::InputFile file;
  platform::OpenResult opened = file.Open(path, platform::Share::DenyReadWrite);
  if (opened == platform::OpenResult::Missing) return PositionFileRead::Missing;
  std::string bytes;
  // Reading stops at 520 bytes (8 + 511 + 1), so an oversized file is never loaded whole and still
  // fails the size check in ParsePositionFile.
  if (opened != platform::OpenResult::Ok || !ReadUpTo(file, kReadLimit, bytes)) return PositionFileRead::Unreadable;
  if (ParsePositionFile(bytes, position)) return PositionFileRead::Read;
  // ParsePositionFile sets no error itself, so the reason is recorded here.
  platform::SetLastError(EINVAL, "the position file is damaged");
  return PositionFileRead::Damaged;
}

bool ParsePositionFile(std::string_view bytes, LogPosition& position) {
  if (bytes.size() < kPositionHeader) return false;
  std::uint32_t length = LittleU32At(bytes, 4);
  // The length is checked against 511 before it is used in the sum, and both fields are assigned
  // only after every check has passed.
  if (length == 0 || length > kMaxRememberedLine || bytes.size() != kPositionHeader + length) return false;
  position.offset = LittleU32At(bytes, 0);
  position.line.assign(bytes.substr(kPositionHeader));
  return true;
}

std::string EncodePositionFile(const LogPosition& position) {
  std::string_view line = std::string_view(position.line).substr(0, kMaxRememberedLine);
  std::string bytes;
  // The cast keeps the low 32 bits: an offset of 0x100000005 is written as 5.
  AppendLittleEndian(bytes, static_cast<std::uint32_t>(position.offset), 4);
  AppendLittleEndian(bytes, line.size(), 4);
  bytes.append(line);
  return bytes;
}

bool CanWritePositionFile(const std::string& path) {
  platform::InputFile existing;
  // Only Failed refuses. Missing is fine, since the replacement then creates the file.
  if (existing.Open(path, platform::Share::DenyNone) == platform::OpenResult::Failed) return false;
  existing.Close();
  platform::ReplacementFile trial;
  // The trial writes 519 bytes, the largest position file, so room for a short line alone does not
  // pass.
  bool writable = trial.Begin(path) && trial.Write(std::string(kPositionHeader + kMaxRememberedLine, '\0')) &&
                  trial.Flush();
  trial.Abandon();
  return writable;
}

std::string PositionFileName(const std::string& logPath) {
  std::size_t nameStart = logPath.find_last_of("\\/:");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  // The last dot counts only inside the file name: in "c:\max.d\bbs" it stands at 6, before the
  // name's start at 9, so ".tly" is appended.
  std::size_t dot = logPath.rfind('.');
  std::size_t stemEnd = (dot != std::string::npos && dot >= nameStart) ? dot : logPath.size();
  return logPath.substr(0, stemEnd) + ".tly";
}

}  // namespace taly
