// The report run: rows read and sorted, then written into the text output and the
// BBS output with their heads, page breaks and tails.
#include "stats/top_files_report.h"

#include <new>
#include <vector>

#include "lists/text_format.h"
#include "platform/console.h"
#include "stats/html_report.h"
#include "stats/report_entries.h"
#include "stats/report_output.h"

namespace taly {
namespace {

std::string PadLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Replaces every occurrence from left to right; inserted text is not searched again.
std::string ReplaceEvery(const std::string& line, std::string_view token, std::string_view value) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = line.find(token); at != std::string::npos; at = line.find(token, from)) {
    out.append(line, from, at - from).append(value);
    from = at + token.size();
  }
  return out.append(line, from, std::string::npos);
}

// The date as "Feb/02/96", or "n/a".
std::string ShortDate(const std::optional<platform::LocalTime>& date) {
  if (!date) return "n/a";
  return Format("%s/%02d/%02d", MonthAbbreviation(date->month), date->day, date->year % 100);
}

// The size in whole kilobytes, rounded down, as "1K" for 1536 bytes; or "n/a".
std::string SizeInKilobytes(const std::optional<std::uint64_t>& size) {
  if (!size) return "n/a";
  return std::to_string(*size / 1024) + "K";
}

// Ranks that are multiples of the page length start a page; a negative length
// counts as its size, and 0 (which the control file refuses) means one page.
bool PageBreakBefore(int rank, int pageLength) { return pageLength != 0 && rank % pageLength == 0; }

void WriteRanks(const Settings& settings, const std::vector<ReportEntry>& rows, ReportOutput& text, ReportOutput& bbs) {
  const std::string textLine = settings.TextLine.value_or(std::string());
  const std::string bbsLine = settings.BBSLine.value_or(std::string());
  for (int rank = 1; rank <= settings.Top && static_cast<std::size_t>(rank) <= rows.size(); ++rank) {
    if (PageBreakBefore(rank, settings.PageLength)) {
      bbs.Lines(settings.BBSPageFooter);
      bbs.Lines(settings.BBSPageHeader);
    }
    const ReportEntry& entry = rows[static_cast<std::size_t>(rank - 1)];
    text.Line(ExpandTemplate(textLine, entry, rank));
    if (settings.Debug) text.Flush();
    bbs.Line(ExpandTemplate(bbsLine, entry, rank));
    if (settings.Debug) bbs.Flush();
  }
}

ReportResult WriteOutputs(const Settings& settings, const std::vector<ReportEntry>& rows) {
  ReportOutput text;
  ReportOutput bbs;
  if (settings.TextOut && !text.Begin(*settings.TextOut)) return kReportTextOutFailed;
  if (settings.BBSOut && !bbs.Begin(*settings.BBSOut)) return kReportBBSOutFailed;
  text.Lines(settings.TextHeader);
  bbs.Lines(settings.BBSHeader);
  bbs.Lines(settings.BBSPageHeader);
  WriteRanks(settings, rows, text, bbs);
  bbs.Lines(settings.BBSPageFooter);
  text.Lines(settings.TextFooter);
  bbs.Lines(settings.BBSFooter);
  if (text.IsBegun() && !text.Commit()) return kReportTextOutFailed;
  if (bbs.IsBegun() && !bbs.Commit()) return kReportBBSOutFailed;
  if (settings.HtmlOut && !WriteHtmlReport(settings, rows)) return kReportHtmlOutFailed;
  return kReportWritten;
}

ReportResult Report(const Settings& settings, const RunFlags& flags) {
  std::vector<ReportEntry> rows;
  platform::WriteError("\xfe Reading statistics (may take a while)...\n");
  ReportResult result = LoadReportEntries(settings, flags, rows);
  if (result != kReportWritten) return result;
  platform::WriteError("\xfe Sorting downloads...\n");
  RankReportEntries(rows);
  platform::WriteError("\xfe Writing output...\n");
  return WriteOutputs(settings, rows);
}

}  // namespace

ReportResult RunTopFilesReport(const Settings& settings, const RunFlags& flags) {
  try {
    return Report(settings, flags);
  } catch (const std::bad_alloc&) {
    return kReportNoMemory;
  }
}

std::string ExpandTemplate(std::string_view lineTemplate, const ReportEntry& entry, int rank) {
  std::string line(lineTemplate);
  line = ReplaceEvery(line, "@RANK@", PadLeft(std::to_string(rank), 3));
  line = ReplaceEvery(line, "@NAME@", PadRight(entry.displayName, 12));
  line = ReplaceEvery(line, "@DLS@", PadLeft(std::to_string(entry.downloads), 4));
  line = ReplaceEvery(line, "@DATE@", ShortDate(entry.date));
  return ReplaceEvery(line, "@SIZE@", PadLeft(SizeInKilobytes(entry.size), 6));
}

}  // namespace taly
