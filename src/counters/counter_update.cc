// CounterUpdate: one pass over a list that raises (or inserts) the counter of every
// entry matching a downloaded file, written to a new copy that replaces the list
// only when complete.
#include "counters/counter_update.h"

#include <new>
#include <string_view>

#include "config/line_text.h"
#include "counters/counter_field.h"
#include "counters/list_text.h"
#include "lists/text_case.h"
#include "lists/wild_match.h"
#include "platform/files.h"

namespace taly {
namespace {

struct UpdateJob {
  std::string_view fileName;
  bool isDatelist;
  std::uint16_t count;
  const Settings& settings;
};

// What the matching lines of one list came to.
struct UpdateTally {
  bool raised = false;
  bool created = false;
  std::uint16_t lastNewCount = 0;
};

bool WrittenAsRead(const std::string& line, long lineNumber, const Settings& settings) {
  return lineNumber <= settings.SkipLines || line.size() <= 1;
}

bool NameMatches(std::string_view text, std::string_view fileName) {
  return WildMatch(ToLowerAscii(text.substr(0, NameEnd(text))), fileName);
}

std::string RaisedLine(const std::string& text, const FieldSearch& field, const UpdateJob& job,
                       UpdateTally& tally) {
  auto newCount = static_cast<std::uint16_t>(FieldValue(text, field) + job.count);
  std::string line = text.substr(0, field.open);
  if (job.settings.FilenamesUppercase) UpperAsciiInPlace(line);
  line += FormatCounterField(newCount, job.settings);
  line.append(text, *field.close + 1);
  tally.raised = true;
  tally.lastNewCount = newCount;
  return line;
}

std::string CreatedLine(const std::string& text, std::size_t stop, const UpdateJob& job, UpdateTally& tally) {
  std::string line = text.substr(0, stop);
  if (stop == text.size()) line += ' ';
  PadToColumn(line, CounterColumn(job.settings, job.isDatelist));
  line += FormatCounterField(job.count, job.settings);
  line += ' ';
  line.append(text, stop);
  tally.created = true;
  return line;
}

// The line text T of a processed line, then the line written for it.
std::string ProcessedLine(std::string text, const UpdateJob& job, UpdateTally& tally) {
  if (job.settings.KillHardSpace) HardSpaceToBlank(text);
  StripLineEnd(text);
  if (!NameMatches(text, job.fileName)) return text;
  FieldSearch field = FindCounterField(text, job.isDatelist, FieldClosing::Matching);
  if (field.Found()) return RaisedLine(text, field, job, tally);
  return CreatedLine(text, field.open, job, tally);
}

void RewriteLines(std::string_view bytes, const UpdateJob& job, DosListWriter& out, UpdateTally& tally) {
  DosLineReader reader(bytes);
  std::string line;
  for (long lineNumber = 1; reader.Next(line); ++lineNumber) {
    if (WrittenAsRead(line, lineNumber, job.settings)) {
      out.WriteAsRead(line);
    } else {
      out.WriteLine(ProcessedLine(std::move(line), job, tally));
    }
  }
}

// Several lines may match: a raised field wins (its last value is reported), then
// a created one.
int ResultOf(const UpdateTally& tally, std::uint16_t& newCount) {
  if (tally.raised) {
    newCount = tally.lastNewCount;
    return kCounterUpdated;
  }
  return tally.created ? kCounterCreated : kFileNotListed;
}

int ReadList(const std::string& listPath, std::string& bytes) {
  switch (platform::ReadWholeFile(listPath, platform::Share::DenyWrite, bytes)) {
    case platform::OpenResult::Ok:
      return kCounterUpdated;
    case platform::OpenResult::Missing:
      return kListNotMoved;
    default:
      return kBackupNotOpened;
  }
}

int UpdateList(const std::string& listPath, const UpdateJob& job, std::uint16_t& newCount) {
  if (!CanKeepBackup(listPath)) return kListNotMoved;
  std::string bytes;
  if (int read = ReadList(listPath, bytes); read != kCounterUpdated) return read;
  DosListWriter out;
  if (!out.Begin(listPath)) return kListNotCreated;
  UpdateTally tally;
  RewriteLines(bytes, job, out, tally);
  if (!out.Commit(BackupPathOf(listPath))) return kListNotCreated;
  return ResultOf(tally, newCount);
}

}  // namespace

int CounterUpdate(const std::string& listPath, const std::string& fileName, const std::string& listType,
                  std::uint16_t& newCount, std::uint16_t count, const Settings& settings) {
  UpdateJob job{fileName, IsDatelistType(listType), count, settings};
  try {
    return UpdateList(listPath, job, newCount);
  } catch (const std::bad_alloc&) {
    return kListNotCreated;  // the new copy is abandoned; the list is untouched
  }
}

void HardSpaceToBlank(std::string& text) {
  for (char& c : text) {
    if (c == '\xff') c = ' ';
  }
}

}  // namespace taly
