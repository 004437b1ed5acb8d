// The fold of sent names into one entry a distinct name, and the runs it gives.
#include "lists/send_tally.h"

#include <algorithm>
#include <cstring>

namespace taly {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

std::string_view SendTally::Store(std::string_view text) {
  if (text.empty()) return std::string_view();
  if (text.size() > chunkSize_ - chunkUsed_ || chunkSize_ == 0) {
    chunkSize_ = std::max(kChunkSize, text.size());
    chunks_.push_back(std::make_unique<char[]>(chunkSize_));
    chunkUsed_ = 0;
  }
  char* at = chunks_.back().get() + chunkUsed_;
  std::memcpy(at, text.data(), text.size());
  chunkUsed_ += text.size();
  return std::string_view(at, text.size());
}

std::size_t SendTally::EntryOf(std::string_view name) {
  auto found = entryOf_.find(name);
  if (found != entryOf_.end()) return found->second;
  std::string_view stored = Store(name);
  entryOf_.emplace(stored, static_cast<std::uint32_t>(entries_.size()));
  entries_.push_back(Entry{stored, 0, false});
  if (keepsDays_) days_.emplace_back();
  return entries_.size() - 1;
}

void SendTally::Add(std::string_view name, CivilDay day) {
  std::size_t entry = EntryOf(name);
  ++entries_[entry].count;
  if (keepsDays_) AddDayCount(days_[entry], day, 1);
}

void SendTally::Merge(SendTally&& other) {
  if (entries_.empty()) {
    long standing = standIns_->count();
    *this = std::move(other);
    standIns_->Add(standing);
    return;
  }
  for (std::size_t theirs = 0; theirs < other.entries_.size(); ++theirs) {
    std::size_t entry = EntryOf(other.entries_[theirs].name);
    entries_[entry].count += other.entries_[theirs].count;
    if (!keepsDays_ || !other.keepsDays_) continue;
    for (const DayCount& day : other.days_[theirs]) AddDayCount(days_[entry], day.day, day.count);
  }
  long moved = other.standIns_->count();
  other.standIns_->Set(0);
  standIns_->Add(moved);
}

void SendTally::Rename(std::size_t index, std::string_view name) {
  entries_[index].name = Store(name);
  renamed_ = true;
}

std::size_t SendTally::Sends() const {
  std::size_t sends = 0;
  for (const Entry& entry : entries_) {
    if (!entry.dropped) sends += entry.count;
  }
  return sends;
}

std::vector<NameRun> SendTally::TakeSortedRuns() {
  // Assigned fresh containers, not `= {}`, which would empty them and keep their memory.
  entryOf_ = std::unordered_map<std::string_view, std::uint32_t>();
  std::vector<NameRun> runs;
  runs.reserve(entries_.size());
  // Names differ until a rename makes two entries meet.
  std::unordered_map<std::string_view, std::size_t> runOf;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (entry.dropped) continue;
    std::vector<DayCount> days = keepsDays_ ? std::move(days_[i]) : std::vector<DayCount>();
    if (!renamed_) {
      runs.push_back(NameRun{entry.name, entry.count, std::move(days)});
      continue;
    }
    auto [slot, fresh] = runOf.try_emplace(entry.name, runs.size());
    if (fresh) runs.push_back(NameRun{entry.name, 0, {}});
    NameRun& run = runs[slot->second];
    run.count += entry.count;
    run.days.insert(run.days.end(), days.begin(), days.end());
  }
  entries_ = std::vector<Entry>();
  days_ = std::vector<std::vector<DayCount>>();
  for (NameRun& run : runs) SettleDays(run.days);
  std::sort(runs.begin(), runs.end(), [](const NameRun& a, const NameRun& b) { return a.name < b.name; });
  return runs;
}

}  // namespace taly
