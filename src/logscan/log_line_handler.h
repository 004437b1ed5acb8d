// What one line of a log gives: with an upload log, a new upload user or an
// upload line; then, possibly, the name of a sent file on the download list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logscan/scan_log.h"
#include "logscan/sent_file_search.h"
#include "logscan/upload_log.h"

namespace taly {

// The needle of the lowest number (in the order of LogLineHandler::needles) whose
// start a block search found in a line, and where it first stands there.
struct FoundNeedle {
  std::size_t needle = 0;
  std::size_t position = 0;
};

// Applies the line rules of one scan, carrying the upload user from line to line;
// with days in the context, notes the day of each name it appends.
class LogLineHandler {
 public:
  // Appends to downloads; the upload fields start empty.
  LogLineHandler(const ScanContext& context, StringList& downloads);

  // Applies the upload rules (when an upload log is kept) and the sent-file search
  // to one line whose end was stripped.
  void Line(std::string_view stripped);

  // Line, for a line in which found is the first needle that begins there: the
  // search string it names decides the line without a search of its own, unless
  // the line (as the upload rules leave it) ends before that needle does.
  void Line(std::string_view stripped, FoundNeedle found);

  // The names appended so far whose extension is not ".tic".
  int count() const { return count_; }
  // The upload log lines made so far, each ended by a line feed.
  const std::string& uploadLines() const { return uploadLines_; }
  // The texts of which a line must hold at least one for Line to do anything.
  const std::vector<std::string>& needles() const { return needles_; }

 private:
  void DebugIndent(std::size_t position);
  std::optional<SearchMatch> KnownMatch(std::string_view line, FoundNeedle found) const;
  // Takes the name behind the match in line, what the upload rules leave of whole.
  void TakeName(std::string_view whole, std::string_view line, std::optional<SearchMatch> match);
  CivilDay DayOfLine(std::string_view line);

  const ScanContext& context_;
  StringList& downloads_;
  bool uploads_;
  UploadFields fields_;
  std::string uploadLines_;
  std::vector<std::string> needles_;
  std::size_t searchStrings_ = 0;  // the needles that are search strings, the first ones
  std::string name_;  // the name of the current line, kept to spare an allocation per line
  int count_ = 0;
  std::string datePrefix_;  // the date text of the last dated line, whose day lastDay_ is
  CivilDay lastDay_ = 0;
};

}  // namespace taly
