// Upload rules and sent-file search applied to one log line.
#include "logscan/log_line_handler.h"

#include "lists/text_format.h"
#include "logscan/sent_file_search.h"

namespace taly {

LogLineHandler::LogLineHandler(const ScanContext& context, StringList& downloads)
    : context_(context), downloads_(downloads), uploads_(context.settings.UploadLog.has_value()) {
  for (const ListItem& item : context.settings.MailerString) {
    if (!item.text.empty()) needles_.emplace_back(item.text);
  }
  if (uploads_) {
    needles_.emplace_back("U#=");
    needles_.emplace_back("UL-");
  }
}

void LogLineHandler::Line(std::string_view stripped) {
  std::string_view line = uploads_ ? ApplyUploadRules(stripped, fields_, uploadLines_) : stripped;
  std::optional<SearchMatch> match = FirstSearchStringMatch(line, context_.settings.MailerString);
  if (!match) return;
  DebugIndent(match->position);
  if (!NameAfterMatch(line, *match, name_)) return;
  NameVerdict verdict = JudgeSentName(name_, context_.settings.IgnorePath, context_.limits);
  if (verdict == NameVerdict::Refused) return;
  downloads_.Append(name_);
  if (verdict == NameVerdict::Counted) ++count_;
}

void LogLineHandler::DebugIndent(std::size_t position) {
  if (context_.log == nullptr || !context_.settings.Debug) return;
  context_.log->LogLine(Format("TALY [Debug] The calculated DynaIndent is %d", static_cast<int>(position)),
                        ActivityLog::kDebug);
}

}  // namespace taly
