// Runs of equal names, by walking the list or by counting its distinct texts.
#include "lists/name_runs.h"

#include <algorithm>
#include <unordered_map>

namespace taly {

std::vector<NameRun> AdjacentRuns(const StringList& list) {
  std::vector<NameRun> runs;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string_view text = list.Text(i);
    if (runs.empty() || runs.back().name != text) runs.push_back(NameRun{text, 0});
    ++runs.back().count;
  }
  return runs;
}

std::vector<NameRun> SortedRuns(const StringList& list) {
  std::unordered_map<std::string_view, std::size_t> counts;
  for (std::size_t i = 0; i < list.size(); ++i) ++counts[list.Text(i)];
  std::vector<NameRun> runs;
  runs.reserve(counts.size());
  for (const auto& [name, count] : counts) runs.push_back(NameRun{name, count});
  // Distinct texts never compare equal, so the order is total and the same as
  // a stable sort of the whole list would give.
  std::sort(runs.begin(), runs.end(), [](const NameRun& a, const NameRun& b) { return a.name < b.name; });
  return runs;
}

}  // namespace taly
