// One pass over the history's lines, each added to the periods that hold its day.
#include "stats/history_totals.h"

#include <unordered_map>

#include "platform/files.h"
#include "stats/download_history.h"

namespace taly {
namespace {

// Lets a map keyed by strings be searched by views, without a copy.
struct TextHash {
  using is_transparent = void;
  // The standard gives a string and a view of the same text equal hashes, which searching by view
  // depends on.
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Sums of one period; its memory grows with the files, not with the lines.
class PeriodSums {
 public:
  explicit PeriodSums(DayRange range) : range_(range) {}

  void Add(const HistoryRecord& record) {
    if (!range_.Holds(record.day)) return;
    // The reference points into a vector that grows with new files, so it is good only until the
    // next call of FileOf.
    PeriodFile& file = FileOf(record);
    file.downloads += record.count;
    if (range_.keepDays) file.days[record.day] += record.count;
    // The area of the latest day wins, whatever the order of the lines; on the same day the line
    // read later wins.
    if (record.day >= file.lastDay) {
      file.lastDay = record.day;
      if (file.area != record.area) file.area.assign(record.area);
    }
    totals_.downloads += record.count;
    if (!totals_.firstDay || record.day < *totals_.firstDay) totals_.firstDay = record.day;
  }

  // Moves the totals out, so it is called once, after the last Add.
  PeriodTotals Take() { return std::move(totals_); }

 private:
  PeriodFile& FileOf(const HistoryRecord& record) {
    auto known = fileOf_.find(record.name);
    if (known != fileOf_.end()) return totals_.files[known->second];
    // The map holds positions, which stay right when the vector moves its elements. The size is
    // read before the file is added and so is its position.
    fileOf_.emplace(std::string(record.name), totals_.files.size());
    totals_.files.push_back(PeriodFile{std::string(record.name), std::string(record.area), 0, record.day, {}});
    return totals_.files.back();
  }

  DayRange range_;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> fileOf_;
  PeriodTotals totals_;
};

// Adds the lines of one piece of whole lines; false at a damaged line.
bool AddPiece(std::string_view piece, std::size_t& linesBefore, std::vector<PeriodSums>& sums, std::string& damage) {
  HistoryCursor cursor(piece, linesBefore);
  HistoryRecord record;
  while (cursor.Next(record)) {
    for (PeriodSums& sum : sums) sum.Add(record);
  }
  // Hands the line number on to the next piece, so that damage is numbered by the whole file and
  // the header is looked for only in the first piece.
  linesBefore = cursor.LineNumber();
  damage = cursor.Damage();
  return !cursor.Damaged();
}

std::vector<PeriodSums> SumsOf(const std::vector<DayRange>& ranges) {
  std::vector<PeriodSums> sums;
  sums.reserve(ranges.size());
  for (const DayRange& range : ranges) sums.emplace_back(range);
  return sums;
}

void TakeTotals(std::vector<PeriodSums>& sums, std::vector<PeriodTotals>& totals) {
  totals.clear();
  for (PeriodSums& sum : sums) totals.push_back(sum.Take());
}

}  // namespace

DayRange LastDays(CivilDay today, int count) {
  // Today is one of the days, hence the + 1: 7 days up to day 100 begin at 94. A count below 1 is
  // taken as 1.
  return DayRange{today - (count > 0 ? count : 1) + 1, today, false};
}

DayRange LastCalendarMonth(CivilDay today) {
  CivilDate date = DateFromDay(today);
  CivilDay firstOfThisMonth = DayFromDate(CivilDate{date.year, date.month, 1});
  // The day before the first of this month lies in the last one, whatever its length or year:
  // 2026-01-15 gives 2025-12-01 to 2025-12-31.
  CivilDate last = DateFromDay(firstOfThisMonth - 1);
  return DayRange{DayFromDate(CivilDate{last.year, last.month, 1}), firstOfThisMonth - 1, false};
}

bool SumHistory(std::string_view bytes, const std::vector<DayRange>& ranges, std::vector<PeriodTotals>& totals,
                std::string& damage) {
  std::vector<PeriodSums> sums = SumsOf(ranges);
  std::size_t lines = 0;
  bool whole = AddPiece(bytes, lines, sums, damage);
  // The totals are handed over even at a damaged line; they then cover the lines before it.
  TakeTotals(sums, totals);
  return whole;
}

HistorySum SumHistoryFile(const std::string& path, const std::vector<DayRange>& ranges,
                          std::vector<PeriodTotals>& totals, std::string& damage) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::vector<PeriodSums> sums = SumsOf(ranges);
  // Unlike SumHistory, an unreadable or damaged file leaves totals empty, because they are filled
  // only on success.
  totals.clear();
  platform::InputFile file;
  platform::OpenResult opened = file.Open(path, platform::Share::DenyWrite);
  // A missing file counts as a history without lines, with an empty total for each range.
  if (opened == platform::OpenResult::Missing) {
    TakeTotals(sums, totals);
    return HistorySum::Summed;
  }
  if (opened != platform::OpenResult::Ok) return HistorySum::Unreadable;
  std::string buffer;
  std::size_t lines = 0;
  for (;;) {
    std::size_t kept = buffer.size();
    buffer.resize(kept + kBlock);
    long long read = file.Read(buffer.data() + kept, kBlock);
    if (read < 0) return HistorySum::Unreadable;
    buffer.resize(kept + static_cast<std::size_t>(read));
    // Only a read of 0 bytes is the end; a short block just means another turn.
    bool atEnd = read == 0;
    // A piece ends at the last line end read so far; the rest waits for the next block.
    std::size_t end = atEnd ? buffer.size() : buffer.rfind('\n') + 1;
    if (end > 0 && !AddPiece(std::string_view(buffer).substr(0, end), lines, sums, damage))
      return HistorySum::Damaged;
    // The sums hold their own copies of names and areas, so the summed bytes can go.
    buffer.erase(0, end);
    if (atEnd) break;
  }
  TakeTotals(sums, totals);
  return HistorySum::Summed;
}

}  // namespace taly
