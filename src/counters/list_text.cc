// DOS text handling of FILES.BBS lists.
#include "counters/list_text.h"

#include <algorithm>
#include <cerrno>

#include "lists/text_case.h"
#include "platform/errors.h"
#include "platform/path_parts.h"

namespace taly {

DosLineReader::DosLineReader(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\x1a'))) {}

bool DosLineReader::Next(std::string& line) {
  if (pos_ >= bytes_.size()) return false;
  std::size_t end = bytes_.find('\n', pos_);
  end = end == std::string_view::npos ? bytes_.size() : end + 1;
  line.assign(bytes_.substr(pos_, end - pos_));
  pos_ = end;
  line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
  return true;
}

bool DosListWriter::Begin(const std::string& listPath) { return file_.Begin(listPath); }

void DosListWriter::WriteAsRead(std::string_view line) {
  if (!line.empty() && line.back() == '\n') {
    WriteLine(line.substr(0, line.size() - 1));
  } else {
    file_.Write(line);
  }
}

void DosListWriter::WriteLine(std::string_view text) {
  file_.Write(text);
  file_.Write("\r\n");
}

// A failed write is sticky in the replacement file, so Commit reports it.
bool DosListWriter::Commit(const std::string& backupPath) { return file_.Commit(backupPath); }

std::string BackupPathOf(const std::string& listPath) {
  platform::PathParts parts = platform::SplitPath(listPath);
  return parts.Folder() + parts.base + ".bak";
}

bool CanKeepBackup(const std::string& listPath) {
  if (ToLowerAscii(BackupPathOf(listPath)) != ToLowerAscii(listPath)) return true;
  platform::SetLastError(EINVAL, "the list's backup name is the list itself");
  return false;
}

}  // namespace taly
