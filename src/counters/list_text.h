// A FILES.BBS list as a DOS text file: its lines as read (CR dropped, LF ending a
// line, 0x1A ending the file), the writer of its replacement (CR LF line ends,
// put in place only when complete) and the name of its backup.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/replacement_file.h"

namespace taly {

// Gives the lines of a list held in memory, whatever their length.
class DosLineReader {
 public:
  // Reads bytes up to the first 0x1A (or all of them when there is none).
  explicit DosLineReader(std::string_view bytes);

  // The next line as read: every CR dropped, its LF kept when it has one; false
  // after the last line.
  bool Next(std::string& line);

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Writes a new list into a temporary file beside the old one; the old list stays
// untouched until Commit puts the complete new list in its place.
class DosListWriter {
 public:
  // Starts the new list of listPath; false when its temporary file cannot be made.
  bool Begin(const std::string& listPath);
  // Writes a line as it was read: its LF (if any) becomes CR LF.
  void WriteAsRead(std::string_view line);
  // Writes a line's text followed by CR LF.
  void WriteLine(std::string_view text);
  // Keeps the old list as backupPath and puts the new one in place; false (the
  // old list untouched) when any write, the flush, the backup or the rename failed.
  bool Commit(const std::string& backupPath);

 private:
  platform::ReplacementFile file_;
};

// The backup name of a list: its drive, directory and base name with ".bak".
std::string BackupPathOf(const std::string& listPath);

// Whether a backup of the list can be kept beside it: false (with the last error
// set) when the backup name would name the list itself, as for a list "x.bak".
bool CanKeepBackup(const std::string& listPath);

}  // namespace taly
