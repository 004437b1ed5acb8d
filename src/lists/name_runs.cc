// Runs of equal names, by walking the list or by counting its distinct texts.
#include "lists/name_runs.h"

#include <algorithm>
#include <unordered_map>

namespace taly {
namespace {

// The distinct texts of the list with their counts, in no order.
std::vector<NameRun> UndatedRuns(const StringList& list) {
  std::unordered_map<std::string_view, std::size_t> counts;
  for (std::size_t i = 0; i < list.size(); ++i) ++counts[list.Text(i)];
  std::vector<NameRun> runs;
  runs.reserve(counts.size());
  for (const auto& [name, count] : counts) runs.push_back(NameRun{name, count, {}});
  return runs;
}

// The distinct texts of the list with their counts and days, in no order.
std::vector<NameRun> DatedRuns(const StringList& list, DayWalk walk) {
  std::unordered_map<std::string_view, std::size_t> runOfName;
  std::vector<NameRun> runs;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string_view text = list.Text(i);
    auto [slot, fresh] = runOfName.try_emplace(text, runs.size());
    if (fresh) runs.push_back(NameRun{text, 0, {}});
    NameRun& run = runs[slot->second];
    ++run.count;
    AddDayCount(run.days, walk.DayOf(i), 1);
  }
  for (NameRun& run : runs) SettleDays(run.days);
  return runs;
}

}  // namespace

// A list is written in time order, so a name's next day is most often its last.
void AddDayCount(std::vector<DayCount>& days, CivilDay day, std::size_t count) {
  if (days.empty() || days.back().day != day) {
    days.push_back(DayCount{day, count});
  } else {
    days.back().count += count;
  }
}

// Logs read one after the other may each go back in time.
void SettleDays(std::vector<DayCount>& days) {
  auto notBefore = [](const DayCount& a, const DayCount& b) { return a.day >= b.day; };
  if (std::adjacent_find(days.begin(), days.end(), notBefore) == days.end()) return;
  std::stable_sort(days.begin(), days.end(), [](const DayCount& a, const DayCount& b) { return a.day < b.day; });
  std::vector<DayCount> settled;
  for (const DayCount& day : days) AddDayCount(settled, day.day, day.count);
  days = std::move(settled);
}

std::vector<NameRun> AdjacentRuns(const StringList& list, const SentDays* days) {
  std::vector<NameRun> runs;
  DayWalk walk(days);
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string_view text = list.Text(i);
    if (runs.empty() || runs.back().name != text) runs.push_back(NameRun{text, 0, {}});
    ++runs.back().count;
    if (walk.Known()) AddDayCount(runs.back().days, walk.DayOf(i), 1);
  }
  for (NameRun& run : runs) SettleDays(run.days);
  return runs;
}

std::vector<NameRun> SortedRuns(const StringList& list, const SentDays* days) {
  std::vector<NameRun> runs = DayWalk(days).Known() ? DatedRuns(list, DayWalk(days)) : UndatedRuns(list);
  // Distinct texts never compare equal, so the order is total and the same as
  // a stable sort of the whole list would give.
  std::sort(runs.begin(), runs.end(), [](const NameRun& a, const NameRun& b) { return a.name < b.name; });
  return runs;
}

}  // namespace taly
