// The report run: rows read and sorted, then written into the text output and the
// BBS output with their heads, page breaks and tails.
#include "stats/top_files_report.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "lists/text_format.h"
#include "lists/wild_match.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "stats/history_totals.h"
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

// The day as "2026-12-21", or "n/a".
std::string DayText(const std::optional<CivilDay>& day) { return day ? FormatDay(*day) : std::string("n/a"); }

void WriteLines(ReportOutput& out, const StringList& lines, const ReportSummary& summary) {
  for (const ListItem& item : lines) out.Line(ExpandSummary(item.text, summary));
}

// The ranked rows of a report and what they add up to.
struct RankedRows {
  std::vector<ReportEntry> rows;
  ReportSummary summary;
};

void WriteRanks(const Settings& settings, const RankedRows& ranked, ReportOutput& text, ReportOutput& bbs) {
  const std::string textLine = settings.TextLine.value_or(std::string());
  const std::string bbsLine = settings.BBSLine.value_or(std::string());
  const std::vector<ReportEntry>& rows = ranked.rows;
  for (int rank = 1; rank <= settings.Top && static_cast<std::size_t>(rank) <= rows.size(); ++rank) {
    if (PageBreakBefore(rank, settings.PageLength)) {
      WriteLines(bbs, settings.BBSPageFooter, ranked.summary);
      WriteLines(bbs, settings.BBSPageHeader, ranked.summary);
    }
    const ReportEntry& entry = rows[static_cast<std::size_t>(rank - 1)];
    text.Line(ExpandTemplate(textLine, entry, rank, ranked.summary));
    if (settings.Debug) text.Flush();
    bbs.Line(ExpandTemplate(bbsLine, entry, rank, ranked.summary));
    if (settings.Debug) bbs.Flush();
  }
}

// The text and BBS outputs, then the HTML page: of the history's periods when
// there are any (not null), else of the ranked rows.
ReportResult WriteOutputs(const Settings& settings, const RankedRows& ranked,
                          const std::vector<HtmlPeriod>* periods = nullptr) {
  ReportOutput text;
  ReportOutput bbs;
  if (settings.TextOut && !text.Begin(*settings.TextOut)) return kReportTextOutFailed;
  if (settings.BBSOut && !bbs.Begin(*settings.BBSOut)) return kReportBBSOutFailed;
  WriteLines(text, settings.TextHeader, ranked.summary);
  WriteLines(bbs, settings.BBSHeader, ranked.summary);
  WriteLines(bbs, settings.BBSPageHeader, ranked.summary);
  WriteRanks(settings, ranked, text, bbs);
  WriteLines(bbs, settings.BBSPageFooter, ranked.summary);
  WriteLines(text, settings.TextFooter, ranked.summary);
  WriteLines(bbs, settings.BBSFooter, ranked.summary);
  if (text.IsBegun() && !text.Commit()) return kReportTextOutFailed;
  if (bbs.IsBegun() && !bbs.Commit()) return kReportBBSOutFailed;
  if (!settings.HtmlOut) return kReportWritten;
  bool page = periods != nullptr ? WriteHtmlHistoryReport(settings, *periods) : WriteHtmlReport(settings, ranked.rows);
  return page ? kReportWritten : kReportHtmlOutFailed;
}

// The outputs of a period report: its header, its first Top rows and its
// footer, each output with its own line template or the all-time one; failedOutput
// names the output that could not be written.
ReportResult WritePeriodOutputs(const Settings& settings, const PeriodOutputs& period, const RankedRows& ranked,
                                std::string& failedOutput) {
  auto failed = [&failedOutput](const std::string& path) {
    failedOutput = path;
    return kReportPeriodOutFailed;
  };
  ReportOutput text;
  ReportOutput bbs;
  if (period.TextOut && !text.Begin(*period.TextOut)) return failed(*period.TextOut);
  if (period.BBSOut && !bbs.Begin(*period.BBSOut)) return failed(*period.BBSOut);
  const std::string textLine = period.TextLine.value_or(settings.TextLine.value_or(std::string()));
  const std::string bbsLine = period.BBSLine.value_or(settings.BBSLine.value_or(std::string()));
  WriteLines(text, period.TextHeader, ranked.summary);
  WriteLines(bbs, period.BBSHeader, ranked.summary);
  for (std::size_t i = 0; i < ranked.rows.size() && i < static_cast<std::size_t>(settings.Top); ++i) {
    int rank = static_cast<int>(i) + 1;
    text.Line(ExpandTemplate(textLine, ranked.rows[i], rank, ranked.summary));
    bbs.Line(ExpandTemplate(bbsLine, ranked.rows[i], rank, ranked.summary));
  }
  WriteLines(text, period.TextFooter, ranked.summary);
  WriteLines(bbs, period.BBSFooter, ranked.summary);
  if (text.IsBegun() && !text.Commit()) return failed(*period.TextOut);
  if (bbs.IsBegun() && !bbs.Commit()) return failed(*period.BBSOut);
  return kReportWritten;
}

// The stat file's rows, ranked; their summary adds up the rows kept.
ReportResult StatFileRows(const Settings& settings, const RunFlags& flags, RankedRows& ranked) {
  ReportResult result = LoadReportEntries(settings, flags, ranked.rows);
  if (result != kReportWritten) return result;
  platform::WriteError("\xfe Sorting downloads...\n");
  RankReportEntries(ranked.rows);
  for (const ReportEntry& row : ranked.rows) ranked.summary.downloads += row.downloads;
  ranked.summary.files = ranked.rows.size();
  return kReportWritten;
}

std::uint32_t ClampedDownloads(std::uint64_t downloads) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(downloads, std::numeric_limits<std::uint32_t>::max()));
}

// The first Top files of a period of the history, ranked; only those are looked
// up on disk and in their lists.
RankedRows HistoryRows(const Settings& settings, const RunFlags& flags, const PeriodTotals& totals,
                       DescriptionLookup* descriptions) {
  RankedRows ranked;
  ranked.summary = ReportSummary{totals.downloads, totals.files.size(), totals.firstDay};
  std::vector<ReportEntry> rows;
  rows.reserve(totals.files.size());
  for (const PeriodFile& file : totals.files) {
    ReportEntry row;
    row.displayName = DisplayName(file.name);
    if (MatchesAnyPattern(settings.ExcludeFromList, row.displayName)) continue;
    row.downloads = ClampedDownloads(file.downloads);
    row.statName = file.name;
    row.area = file.area;
    row.lastDownload = file.lastDay;
    rows.push_back(std::move(row));
  }
  RankReportEntries(rows);
  for (ReportEntry& row : rows) {
    if (ranked.rows.size() >= static_cast<std::size_t>(settings.Top)) break;
    bool found = flags.SkipFileLookup || LookUpListedFile(row.statName, row);
    if (!found && settings.ShowOnlyIfExists) continue;
    if (descriptions != nullptr && !flags.SkipFileLookup) row.description = descriptions->DescriptionOf(row.statName);
    ranked.rows.push_back(std::move(row));
  }
  return ranked;
}

CivilDay ReportDay() {
  platform::LocalTime now = platform::ToLocalTime(platform::Now());
  return DayFromDate(CivilDate{now.year, now.month, now.day});
}

// The days of a trend on the page, and of its second period.
constexpr int kTrendDays = 30;

// The history's totals for all time, the Recent days, the last month, the last
// 30 days (with their days, for the trends) and the last 7 days; a history not
// made yet has none.
ReportResult ReadHistoryTotals(const Settings& settings, CivilDay today, std::vector<PeriodTotals>& totals) {
  std::string damage;
  DayRange trendDays = LastDays(today, kTrendDays);
  trendDays.keepDays = true;
  std::vector<DayRange> ranges = {kAllDays, LastDays(today, settings.RecentDays), LastCalendarMonth(today), trendDays,
                                  LastDays(today, 7)};
  switch (SumHistoryFile(*settings.History, ranges, totals, damage)) {
    case HistorySum::Summed:
      return kReportWritten;
    case HistorySum::Unreadable:
      return kReportStatUnopenable;
    default:
      platform::SetLastError(EINVAL, "damaged history: " + damage);
      return kReportHistoryDamaged;
  }
}

// Gives each row its downloads on each of the trend's days, oldest first.
void AddTrends(std::vector<ReportEntry>& rows, const PeriodTotals& trendTotals, CivilDay today) {
  std::unordered_map<std::string_view, const PeriodFile*> fileOf;
  for (const PeriodFile& file : trendTotals.files) fileOf.emplace(file.name, &file);
  for (ReportEntry& row : rows) {
    row.trend.assign(kTrendDays, 0);
    auto file = fileOf.find(row.statName);
    if (file == fileOf.end()) continue;
    for (const auto& [day, count] : file->second->days) {
      int back = today - day;
      if (back >= 0 && back < kTrendDays)
        row.trend[static_cast<std::size_t>(kTrendDays - 1 - back)] = ClampedDownloads(count);
    }
  }
}

// The page's periods: all time, the last 30 days and the last 7 days.
std::vector<HtmlPeriod> PagePeriods(const Settings& settings, const RunFlags& flags,
                                    const std::vector<PeriodTotals>& totals, CivilDay today,
                                    const RankedRows& allTime, DescriptionLookup* descriptions) {
  std::vector<HtmlPeriod> periods;
  periods.push_back(HtmlPeriod{"All time", allTime.summary, allTime.rows});
  RankedRows month = HistoryRows(settings, flags, totals[3], descriptions);
  periods.push_back(HtmlPeriod{"Last 30 days", month.summary, std::move(month.rows)});
  RankedRows week = HistoryRows(settings, flags, totals[4], descriptions);
  periods.push_back(HtmlPeriod{"Last 7 days", week.summary, std::move(week.rows)});
  for (HtmlPeriod& period : periods) AddTrends(period.rows, totals[3], today);
  return periods;
}

ReportResult HistoryReport(const Settings& settings, const RunFlags& flags, DescriptionLookup* descriptions,
                           std::string& failedOutput) {
  // One day for the periods and the trends, even when the report runs over midnight.
  const CivilDay today = ReportDay();
  std::vector<PeriodTotals> totals;
  ReportResult result = ReadHistoryTotals(settings, today, totals);
  if (result != kReportWritten) return result;
  platform::WriteError("\xfe Sorting downloads...\n");
  RankedRows allTime = HistoryRows(settings, flags, totals[0], descriptions);
  std::vector<HtmlPeriod> periods;
  if (settings.HtmlOut) periods = PagePeriods(settings, flags, totals, today, allTime, descriptions);
  platform::WriteError("\xfe Writing output...\n");
  result = WriteOutputs(settings, allTime, settings.HtmlOut ? &periods : nullptr);
  if (result != kReportWritten) return result;
  if (settings.Recent.Any()) {
    result = WritePeriodOutputs(settings, settings.Recent, HistoryRows(settings, flags, totals[1], descriptions),
                                failedOutput);
    if (result != kReportWritten) return result;
  }
  if (settings.Month.Any())
    return WritePeriodOutputs(settings, settings.Month, HistoryRows(settings, flags, totals[2], descriptions),
                              failedOutput);
  return kReportWritten;
}

ReportResult Report(const Settings& settings, const RunFlags& flags, DescriptionLookup* descriptions,
                    std::string& failedOutput) {
  platform::WriteError("\xfe Reading statistics (may take a while)...\n");
  if (settings.History) return HistoryReport(settings, flags, descriptions, failedOutput);
  RankedRows ranked;
  ReportResult result = StatFileRows(settings, flags, ranked);
  if (result != kReportWritten) return result;
  platform::WriteError("\xfe Writing output...\n");
  return WriteOutputs(settings, ranked);
}

}  // namespace

ReportResult RunTopFilesReport(const Settings& settings, const RunFlags& flags, DescriptionLookup* descriptions,
                               std::string* failedOutput) {
  std::string failed;
  try {
    ReportResult result = Report(settings, flags, descriptions, failed);
    if (failedOutput != nullptr) *failedOutput = failed;
    return result;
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

std::string ShareText(std::uint64_t count, std::uint64_t total) {
  if (total == 0) return "0.0%";
  return Format("%.1f%%", 100.0 * static_cast<double>(count) / static_cast<double>(total));
}

std::string ExpandTemplate(std::string_view lineTemplate, const ReportEntry& entry, int rank,
                           const ReportSummary& summary) {
  std::string line = ExpandTemplate(lineTemplate, entry, rank);
  line = ReplaceEvery(line, "@AREA@", entry.area);
  line = ReplaceEvery(line, "@DESC@", entry.description);
  line = ReplaceEvery(line, "@SHARE@", ShareText(entry.downloads, summary.downloads));
  return ReplaceEvery(line, "@LAST@", DayText(entry.lastDownload));
}

std::string ExpandSummary(std::string_view text, const ReportSummary& summary) {
  std::string line(text);
  line = ReplaceEvery(line, "@TOTAL@", std::to_string(summary.downloads));
  line = ReplaceEvery(line, "@FILES@", std::to_string(summary.files));
  return ReplaceEvery(line, "@FIRST@", DayText(summary.firstDay));
}

}  // namespace taly
