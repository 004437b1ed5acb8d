// A FILES.BBS list as a DOS text file: its lines exactly as they stand (each with
// its own line end), the text the BBS reads from a line (CR dropped), the part
// after the end-of-file mark 0x1A, the writer of its replacement (put in place
// only when complete) and the name of its backup.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/replacement_file.h"

namespace taly {

// One line of a list as it stands in the file.
struct ListLine {
  std::string_view content;  // the bytes in front of the line end
  std::string_view end;      // the LF with the CRs right before it; only CRs, or nothing, at the end

  // The line's bytes again: content followed by end.
  std::string Bytes() const { return std::string(content) + std::string(end); }
  // Whether a DOS reader sees the line as at most one byte long (every CR
  // dropped, its LF counted), told from its first bytes.
  bool ReadsAsAtMostOneByte() const;
};

// Gives the lines of a list held in memory, whatever their length; the lines end
// at the first 0x1A, which with everything after it is the tail.
class ListLineReader {
 public:
  explicit ListLineReader(std::string_view bytes);

  // The next line; false after the last one. (Here, so that the passes over a
  // list's million lines have it inline.)
  bool Next(ListLine& line) {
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
  // The end-of-file mark and what follows it, or nothing when there is no mark.
  std::string_view Tail() const { return tail_; }
  // The line end of the list's first line that has one: "\n" when it is a bare LF,
  // "\r\n" otherwise (also for a list without any line end).
  std::string_view Style() const;

 private:
  std::string_view lines_;
  std::string_view tail_;
  std::size_t pos_ = 0;
};

// The text the BBS reads from a line's bytes: every CR dropped.
std::string DosText(std::string_view content);

// Writes a new list into a temporary file beside the old one; the old list stays
// untouched until Commit puts the complete new list in its place.
class DosListWriter {
 public:
  // Starts the new list of listPath; false when its temporary file cannot be made.
  bool Begin(const std::string& listPath);
  // Writes bytes exactly as given.
  void Write(std::string_view bytes);
  // Keeps the old list as backupPath and puts the new one in place; false (the
  // old list untouched) when any write, the flush, the backup or the rename failed.
  bool Commit(const std::string& backupPath);
  // Makes Commit put the new list in place only while the old one still begins
  // with asRead, the bytes the new one was made from, which the caller keeps
  // until Commit returns; lines appended behind them are kept
  // (platform::ReplacementFile::ReplaceOnlyIfItBeginsWith).
  void ReplaceOnlyIfItBeginsWith(std::string_view asRead) { file_.ReplaceOnlyIfItBeginsWith(asRead); }
  // After a failed Commit: whether the old list had changed since it was read.
  bool ChangedSince() const { return file_.Failure().stage == platform::ReplacementStage::Changed; }

 private:
  platform::ReplacementFile file_;
};

// The backup name of a list whose file is spelt hostName on disk: the list's
// drive and directory, the base name as hostName spells it, and the extension
// ".bak" in the case of hostName's extension (letter by letter; where it has no
// letter, upper case when hostName has capitals and no small letters).
std::string BackupPathOf(const std::string& listPath, const std::string& hostName);

// The backup name of a list as its file is spelt on disk (as given when the
// list is not found).
std::string BackupPathOf(const std::string& listPath);

// Whether a backup of the list can be kept beside it: false (with the last error
// set) when the backup name would name the list itself, as for a list "x.bak".
bool CanKeepBackup(const std::string& listPath);

// How reading a whole list for its rewrite ended.
enum class ListRead {
  kRead,
  kNotMoved,    // the list is missing, or no backup of it can be kept (CanKeepBackup)
  kUnopenable,  // the list exists but cannot be opened or read
};

// Reads a whole list for its rewrite, held open with the sharing given; the
// last error says why it was not read.
ListRead ReadListForRewrite(const std::string& listPath, platform::Share share, std::string& bytes);

// The result codes an operation on a list gives for each way its reading ends.
template <typename Result>
struct ListReadResults {
  Result read;
  Result notMoved;
  Result unopenable;

  // The code for how the reading ended.
  constexpr Result Of(ListRead how) const {
    return how == ListRead::kRead ? read : how == ListRead::kNotMoved ? notMoved : unopenable;
  }
};

}  // namespace taly
