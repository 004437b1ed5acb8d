// Upload rules and sent-file search applied to one log line.
#include "logscan/log_line_handler.h"

#include "lists/text_format.h"
#include "logscan/line_day.h"
#include "logscan/sent_file_search.h"

namespace taly {

LogLineHandler::LogLineHandler(const ScanContext& context, StringList& downloads)
    : context_(context), downloads_(downloads), uploads_(context.settings.UploadLog.has_value()) {
  for (const ListItem& item : context.settings.MailerString) {
    if (!item.text.empty()) needles_.emplace_back(item.text);
  }
  searchStrings_ = needles_.size();
  if (uploads_) {
    needles_.emplace_back("U#=");
    needles_.emplace_back("UL-");
  }
}

void LogLineHandler::Line(std::string_view stripped) {
  std::string_view line = uploads_ ? ApplyUploadRules(stripped, fields_, uploadLines_) : stripped;
  TakeName(stripped, line, FirstSearchStringMatch(line, context_.settings.MailerString));
}

void LogLineHandler::Line(std::string_view stripped, FoundNeedle found) {
  std::string_view line = uploads_ ? ApplyUploadRules(stripped, fields_, uploadLines_) : stripped;
  TakeName(stripped, line, KnownMatch(line, found));
}

// The needles are the non-empty search strings in their order, then the upload
// words: no search string begins in the line when the first needle found is an
// upload word, and one that begins but does not end in it is passed over.
std::optional<SearchMatch> LogLineHandler::KnownMatch(std::string_view line, FoundNeedle found) const {
  if (found.needle >= searchStrings_) return std::nullopt;
  std::size_t length = needles_[found.needle].size();
  if (found.position + length <= line.size()) return SearchMatch{found.position, length};
  return FirstSearchStringMatch(line, context_.settings.MailerString);
}

void LogLineHandler::TakeName(std::string_view whole, std::string_view line, std::optional<SearchMatch> match) {
  if (!match) return;
  DebugIndent(match->position);
  if (!NameAfterMatch(line, *match, name_)) return;
  NameVerdict verdict = JudgeSentName(name_, context_.settings.IgnorePath, context_.limits);
  if (verdict == NameVerdict::Refused) return;
  downloads_.Append(name_);
  if (context_.days != nullptr) context_.days->Note(downloads_.size() - 1, DayOfLine(whole));
  if (verdict == NameVerdict::Counted) ++count_;
  if (context_.takeBatch && downloads_.size() >= context_.batchSize) context_.takeBatch(downloads_, context_.days);
}

// The lines of one day carry the same date text, so a line whose date reads as
// the last dated one's has its day.
CivilDay LogLineHandler::DayOfLine(std::string_view line) {
  std::string_view date = DateTextOf(line);
  if (date.empty()) return context_.today;
  if (date == datePrefix_) return lastDay_;
  std::optional<CivilDay> day = LineDay(line, context_.today);
  if (!day) return context_.today;
  datePrefix_.assign(date);
  lastDay_ = *day;
  return *day;
}

void LogLineHandler::DebugIndent(std::size_t position) {
  if (context_.log == nullptr || !context_.settings.Debug) return;
  context_.log->LogLine(Format("TALY [Debug] The calculated DynaIndent is %d", static_cast<int>(position)),
                        RunLog::kDebug);
}

}  // namespace taly
