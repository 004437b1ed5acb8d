// DOS text handling of FILES.BBS lists.
#include "counters/list_text.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "lists/text_case.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/path_parts.h"

namespace taly {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// Whether a name is written in capitals: it has some and no small letters.
bool WrittenInCapitals(std::string_view name) {
  bool capitals = std::any_of(name.begin(), name.end(), IsUpper);
  return capitals && std::none_of(name.begin(), name.end(), IsLower);
}

// "bak" in the case of the letters of extension (without its dot), position by
// position, and where it has none, in the case of the whole name.
std::string BakInCaseOf(std::string_view extension, std::string_view name) {
  std::string bak = "bak";
  bool capitals = WrittenInCapitals(name);
  for (std::size_t i = 0; i < bak.size(); ++i) {
    char model = i < extension.size() ? extension[i] : '\0';
    bool upper = IsUpper(model) || (!IsLower(model) && capitals);
    if (upper) bak[i] = static_cast<char>(bak[i] - 'a' + 'A');
  }
  return bak;
}

// The name of the list's file as the file system spells it, if it is there.
std::optional<std::string> HostSpelling(const std::string& listPath) {
  platform::PathParts parts = platform::SplitPath(listPath);
  std::string name = parts.base + parts.extension;
  if (name.empty() || name.find_first_of("*?") != std::string::npos) return std::nullopt;
  return platform::SpelledName(listPath);
}

}  // namespace

// Two bytes in front that are no CRs already make the line too long.
bool ListLine::ReadsAsAtMostOneByte() const {
  if (content.size() >= 2 && content[0] != '\r' && content[1] != '\r') return false;
  bool lineFeed = !end.empty() && end.back() == '\n';
  std::size_t room = lineFeed ? 0 : 1;  // the bytes other than CRs it may hold
  for (char c : content) {
    if (c == '\r') continue;
    if (room == 0) return false;
    --room;
  }
  return true;
}

ListLineReader::ListLineReader(std::string_view bytes) {
  std::size_t mark = std::min(bytes.find('\x1a'), bytes.size());
  lines_ = bytes.substr(0, mark);
  tail_ = bytes.substr(mark);
}

bool ListLineReader::Next(ListLine& line) {
  if (pos_ >= lines_.size()) return false;
  std::size_t lineFeed = lines_.find('\n', pos_);
  std::size_t next = lineFeed == std::string_view::npos ? lines_.size() : lineFeed + 1;
  std::size_t contentEnd = next;
  if (lineFeed != std::string_view::npos) contentEnd = lineFeed;
  while (contentEnd > pos_ && lines_[contentEnd - 1] == '\r') --contentEnd;
  line.content = lines_.substr(pos_, contentEnd - pos_);
  line.end = lines_.substr(contentEnd, next - contentEnd);
  pos_ = next;
  return true;
}

std::string_view ListLineReader::Style() const {
  std::size_t lineFeed = lines_.find('\n');
  if (lineFeed != std::string_view::npos && (lineFeed == 0 || lines_[lineFeed - 1] != '\r')) return "\n";
  return "\r\n";
}

std::string DosText(std::string_view content) {
  std::string text(content);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

bool DosListWriter::Begin(const std::string& listPath) { return file_.Begin(listPath); }

// A failed write is sticky in the replacement file, so Commit reports it.
void DosListWriter::Write(std::string_view bytes) { file_.Write(bytes); }

bool DosListWriter::Commit(const std::string& backupPath) { return file_.Commit(backupPath); }

std::string BackupPathOf(const std::string& listPath, const std::string& hostName) {
  platform::PathParts list = platform::SplitPath(listPath);
  platform::PathParts host = platform::SplitPath(hostName);
  std::string_view extension = host.extension.empty() ? std::string_view() : std::string_view(host.extension).substr(1);
  return list.Folder() + host.base + "." + BakInCaseOf(extension, host.base + host.extension);
}

std::string BackupPathOf(const std::string& listPath) {
  platform::PathParts list = platform::SplitPath(listPath);
  return BackupPathOf(listPath, HostSpelling(listPath).value_or(list.base + list.extension));
}

bool CanKeepBackup(const std::string& listPath) {
  if (ToLowerAscii(BackupPathOf(listPath, listPath)) != ToLowerAscii(listPath)) return true;
  platform::SetLastError(EINVAL, "the list's backup name is the list itself");
  return false;
}

ListRead ReadListForRewrite(const std::string& listPath, platform::Share share, std::string& bytes) {
  if (!CanKeepBackup(listPath)) return ListRead::kNotMoved;
  switch (platform::ReadWholeFile(listPath, share, bytes)) {
    case platform::OpenResult::Ok: return ListRead::kRead;
    case platform::OpenResult::Missing: return ListRead::kNotMoved;
    case platform::OpenResult::Failed: break;
  }
  return ListRead::kUnopenable;
}

}  // namespace taly
