// One pass over the history's lines, each added to the periods that hold its day.
#include "stats/history_totals.h"

#include <unordered_map>

#include "stats/download_history.h"

namespace taly {
namespace {

// Sums of one period, keyed by views into the history's bytes while it is read.
class PeriodSums {
 public:
  explicit PeriodSums(DayRange range) : range_(range) {}

  void Add(const HistoryRecord& record) {
    if (!range_.Holds(record.day)) return;
    auto [slot, fresh] = fileOf_.try_emplace(record.name, files_.size());
    if (fresh) files_.push_back(Sum{record.name, record.area, 0, record.day});
    Sum& sum = files_[slot->second];
    sum.downloads += record.count;
    if (record.day >= sum.lastDay) {
      sum.lastDay = record.day;
      sum.area = record.area;
    }
    downloads_ += record.count;
    if (!firstDay_ || record.day < *firstDay_) firstDay_ = record.day;
  }

  PeriodTotals Totals() const {
    PeriodTotals totals;
    totals.files.reserve(files_.size());
    for (const Sum& sum : files_) {
      totals.files.push_back(PeriodFile{std::string(sum.name), std::string(sum.area), sum.downloads, sum.lastDay});
    }
    totals.downloads = downloads_;
    totals.firstDay = firstDay_;
    return totals;
  }

 private:
  struct Sum {
    std::string_view name;
    std::string_view area;
    std::uint64_t downloads;
    CivilDay lastDay;
  };
  DayRange range_;
  std::unordered_map<std::string_view, std::size_t> fileOf_;
  std::vector<Sum> files_;
  std::uint64_t downloads_ = 0;
  std::optional<CivilDay> firstDay_;
};

}  // namespace

DayRange LastDays(CivilDay today, int count) { return DayRange{today - (count > 0 ? count : 1) + 1, today}; }

DayRange LastCalendarMonth(CivilDay today) {
  CivilDate date = DateFromDay(today);
  CivilDay firstOfThisMonth = DayFromDate(CivilDate{date.year, date.month, 1});
  CivilDate last = DateFromDay(firstOfThisMonth - 1);
  return DayRange{DayFromDate(CivilDate{last.year, last.month, 1}), firstOfThisMonth - 1};
}

bool SumHistory(std::string_view bytes, const std::vector<DayRange>& ranges, std::vector<PeriodTotals>& totals,
                std::string& damage) {
  std::vector<PeriodSums> sums;
  sums.reserve(ranges.size());
  for (const DayRange& range : ranges) sums.emplace_back(range);
  HistoryCursor cursor(bytes);
  HistoryRecord record;
  while (cursor.Next(record)) {
    for (PeriodSums& sum : sums) sum.Add(record);
  }
  totals.clear();
  for (const PeriodSums& sum : sums) totals.push_back(sum.Totals());
  damage = cursor.Damage();
  return !cursor.Damaged();
}

}  // namespace taly
