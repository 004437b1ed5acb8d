// Reading, checking and writing the position files of the logs.
#include "logscan/position_memory.h"

#include <cerrno>

#include "logscan/scan_log.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/replacement_file.h"

namespace taly {
namespace {

// One byte more than the largest valid file, so that an oversized one shows.
constexpr std::size_t kReadLimit = kPositionHeader + kMaxRememberedLine + 1;

std::uint32_t ReadUint32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

void AppendUint32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads at most kReadLimit bytes; false on a read error.
bool ReadHead(platform::InputFile& file, std::string& bytes) {
  bytes.assign(kReadLimit, '\0');
  std::size_t got = 0;
  while (got < kReadLimit) {
    long long n = file.Read(bytes.data() + got, kReadLimit - got);
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

}  // namespace

PositionFileRead ReadPositionFile(const std::string& path, LogPosition& position) {
  platform::InputFile file;
  platform::OpenResult opened = file.Open(path, platform::Share::DenyReadWrite);
  if (opened == platform::OpenResult::Missing) return PositionFileRead::Missing;
  std::string bytes;
  if (opened != platform::OpenResult::Ok || !ReadHead(file, bytes)) return PositionFileRead::Unreadable;
  if (ParsePositionFile(bytes, position)) return PositionFileRead::Read;
  platform::SetLastError(EINVAL, "the position file is damaged");
  return PositionFileRead::Damaged;
}

bool ParsePositionFile(std::string_view bytes, LogPosition& position) {
  if (bytes.size() < kPositionHeader) return false;
  std::uint32_t length = ReadUint32(bytes, 4);
  if (length == 0 || length > kMaxRememberedLine || bytes.size() != kPositionHeader + length) return false;
  position.offset = ReadUint32(bytes, 0);
  position.line.assign(bytes.substr(kPositionHeader));
  return true;
}

std::string EncodePositionFile(const LogPosition& position) {
  std::string_view line = std::string_view(position.line).substr(0, kMaxRememberedLine);
  std::string bytes;
  AppendUint32(bytes, static_cast<std::uint32_t>(position.offset));
  AppendUint32(bytes, static_cast<std::uint32_t>(line.size()));
  bytes.append(line);
  return bytes;
}

bool WritePositionFile(const std::string& path, const LogPosition& position) {
  platform::ReplacementFile file;
  return file.Begin(path) && file.Write(EncodePositionFile(position)) && file.Commit();
}

bool CanWritePositionFile(const std::string& path) {
  platform::InputFile existing;
  if (existing.Open(path, platform::Share::DenyNone) == platform::OpenResult::Failed) return false;
  existing.Close();
  platform::ReplacementFile trial;
  bool writable = trial.Begin(path) && trial.Write(std::string(kPositionHeader + kMaxRememberedLine, '\0')) &&
                  trial.Flush();
  trial.Abandon();
  return writable;
}

std::string PositionFileName(const std::string& logPath) {
  std::size_t nameStart = logPath.find_last_of("\\/:");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  std::size_t dot = logPath.rfind('.');
  std::size_t stemEnd = (dot != std::string::npos && dot >= nameStart) ? dot : logPath.size();
  return logPath.substr(0, stemEnd) + ".tly";
}

}  // namespace taly
