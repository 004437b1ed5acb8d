// The fold of sent names into one entry a distinct name, and the runs it gives.
#include "lists/send_tally.h"

#include <algorithm>
#include <cstring>
#include <functional>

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

std::string_view SendTally::KeyOf(std::size_t index) const {
  if (!renamed_) return entries_[index].name;
  auto first = firstNames_.find(static_cast<std::uint32_t>(index));
  return first != firstNames_.end() ? first->second : entries_[index].name;
}

std::size_t SendTally::EntryOf(std::string_view name) {
  if ((entries_.size() + 1) * 2 > slots_.size()) GrowTable();
  auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>()(name));
  std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    std::uint32_t slot = slots_[at];
    if (slot == 0) {
      slots_[at] = static_cast<std::uint32_t>(entries_.size() + 1);
      entries_.push_back(Entry{Store(name), 0, hash, false});
      if (keepsDays_) days_.emplace_back();
      return entries_.size() - 1;
    }
    if (entries_[slot - 1].hash == hash && KeyOf(slot - 1) == name) return slot - 1;
  }
}

void SendTally::GrowTable() {
  std::vector<std::uint32_t> slots(std::max<std::size_t>(slots_.size() * 2, 1024), 0);
  std::size_t mask = slots.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t at = entries_[i].hash & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = static_cast<std::uint32_t>(i + 1);
  }
  slots_ = std::move(slots);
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
  firstNames_.emplace(static_cast<std::uint32_t>(index), KeyOf(index));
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
  slots_ = std::vector<std::uint32_t>();
  firstNames_ = std::unordered_map<std::uint32_t, std::string_view>();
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
