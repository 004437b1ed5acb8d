// The fold of sent names into one entry a distinct name, and the runs it gives.
#include "lists/send_tally.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>

#include "lists/prefix_texts.h"

namespace taly {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

// The hash of a name for the table, eight bytes a step (the names of a BBS are a
// few words long): each word mixed in, then the whole folded so that every bit
// of it moves the low bits the table's slots are found by.
std::uint32_t SendTally::HashOf(std::string_view name) {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = name.size();
  std::size_t at = 0;
  for (; name.size() - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    hash = std::rotl(hash ^ (word * kMix), 27) * 5 + 0x52DCE729;
  }
  // The bytes behind the last whole word: the name's last eight shifted down,
  // or one by one in a name shorter than a word.
  std::uint64_t rest = 0;
  std::size_t left = name.size() - at;
  if (left != 0 && name.size() >= 8) {
    std::memcpy(&rest, name.data() + name.size() - 8, 8);
    rest >>= 8 * (8 - left);
  } else {
    for (std::size_t i = 0; i < left; ++i) rest |= std::uint64_t{static_cast<unsigned char>(name[at + i])} << (8 * i);
  }
  hash ^= rest * kMix;
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDULL;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ULL;
  hash ^= hash >> 33;
  return static_cast<std::uint32_t>(hash);
}

namespace {

// The eight bytes of a name from at, the first one highest; missing bytes are 0.
std::uint64_t KeyAt(std::string_view name, std::size_t at) {
  if (at <= name.size() && name.size() - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
  }
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key <<= 8;
    if (at + i < name.size()) key |= static_cast<unsigned char>(name[at + i]);
  }
  return key;
}

// The order of names in byte order, as the numbers of their places. The
// names of a BBS share a long start ("C:\\FILES\\..."): they are ordered by
// the sixteen bytes behind the part all of them share, and only names equal
// there by what follows.
template <typename NameOf>
std::vector<std::uint32_t> ByteOrder(std::size_t count, NameOf nameOf) {
  if (count == 0) return {};
  std::string_view first = nameOf(0);
  std::size_t shared = first.size();
  for (std::size_t i = 0; i < count; ++i) {
    shared = SharedStart(first.substr(0, shared), nameOf(i));
  }
  struct Place {
    std::uint64_t key;   // the eight bytes behind the shared start
    std::uint64_t next;  // the eight after them
    std::uint32_t at;
  };
  std::vector<Place> places;
  places.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view name = nameOf(i);
    places.push_back(Place{KeyAt(name, shared), KeyAt(name, shared + 8), static_cast<std::uint32_t>(i)});
  }
  // Equal keys may still hide a difference: a name that ends within them
  // against one whose bytes there are zeros.
  std::sort(places.begin(), places.end(), [&](const Place& a, const Place& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.next != b.next) return a.next < b.next;
    return nameOf(a.at).substr(shared) < nameOf(b.at).substr(shared);
  });
  std::vector<std::uint32_t> order;
  order.reserve(count);
  for (const Place& place : places) order.push_back(place.at);
  return order;
}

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

void SendTally::FetchSlot(std::uint32_t hash) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

void SendTally::FetchEntry(std::uint32_t hash) const {
  if (slots_.empty()) return;
  std::uint32_t slot = slots_[hash & (slots_.size() - 1)];
  if (slot != 0) __builtin_prefetch(&entries_[slot - 1]);
}

void SendTally::FetchName(std::uint32_t hash) const {
  if (slots_.empty()) return;
  std::uint32_t slot = slots_[hash & (slots_.size() - 1)];
  if (slot != 0 && entries_[slot - 1].hash == hash) __builtin_prefetch(entries_[slot - 1].name.data());
}

std::size_t SendTally::EntryOf(std::string_view name, std::uint32_t hash) {
  if ((entries_.size() + 1) * 2 > slots_.size()) GrowTable();
  std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    std::uint32_t slot = slots_[at];
    if (slot == 0) {
      slots_[at] = static_cast<std::uint32_t>(entries_.size() + 1);
      entries_.push_back(Entry{Store(name), 0, hash, false});
      if (keepsDays_) days_.emplace_back();
      return entries_.size() - 1;
    }
    if (entries_[slot - 1].hash == hash && entries_[slot - 1].name == name) return slot - 1;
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

void SendTally::AddHashed(std::string_view name, std::uint32_t hash, CivilDay day) {
  std::size_t entry = EntryOf(name, hash);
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
    std::string_view name = other.entries_[theirs].name;
    std::size_t entry = EntryOf(name, HashOf(name));
    entries_[entry].count += other.entries_[theirs].count;
    if (!keepsDays_ || !other.keepsDays_) continue;
    for (const DayCount& day : other.days_[theirs]) AddDayCount(days_[entry], day.day, day.count);
  }
  long moved = other.standIns_->count();
  other.standIns_->Set(0);
  standIns_->Add(moved);
}

// A name is mostly renamed to one as long (its case or drive letter changed):
// the new text then takes the old one's place.
void SendTally::Rename(std::size_t index, std::string_view name) {
  std::string_view& held = entries_[index].name;
  if (name.size() <= held.size() && !name.empty()) {
    char* place = const_cast<char*>(held.data());  // the tally's own chunk
    std::memmove(place, name.data(), name.size());  // name may be a view of its own bytes
    held = std::string_view(place, name.size());
  } else {
    held = Store(name);
  }
  renamed_ = true;
}

std::size_t SendTally::Sends() const {
  std::size_t sends = 0;
  for (const Entry& entry : entries_) {
    if (!entry.dropped) sends += entry.count;
  }
  return sends;
}

// The runs are made one at a time in name order, so that they are never all
// held beside the entries.
void SendTally::TakeSortedRuns(const std::function<void(NameRun)>& take) {
  // Assigned fresh containers, not `= {}`, which would empty them and keep their memory.
  slots_ = std::vector<std::uint32_t>();
  // The entries not dropped, by number; none when every entry is kept.
  std::vector<std::uint32_t> kept;
  bool anyDropped = std::any_of(entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.dropped; });
  for (std::size_t i = 0; anyDropped && i < entries_.size(); ++i) {
    if (!entries_[i].dropped) kept.push_back(static_cast<std::uint32_t>(i));
  }
  auto entryAt = [&](std::size_t place) -> std::size_t { return anyDropped ? kept[place] : place; };
  std::vector<std::uint32_t> order = ByteOrder(anyDropped ? kept.size() : entries_.size(),
                                               [&](std::size_t place) { return entries_[entryAt(place)].name; });
  // Names differ until a rename makes two entries meet: sorted, they stand
  // side by side and add up (their days are settled after, in any order).
  // In name order the entries and their names lie far apart in memory: the
  // entry some places ahead is asked for early, and the name of one nearer,
  // whose entry came in by then (through plain pointers: GCC 12 drops the
  // prefetches of vector elements here).
  constexpr std::size_t kEntryAhead = 16;
  constexpr std::size_t kNameAhead = 8;
  const Entry* entries = entries_.data();
  std::optional<NameRun> run;
  for (std::size_t p = 0; p < order.size(); ++p) {
    if (p + kEntryAhead < order.size()) __builtin_prefetch(entries + entryAt(order[p + kEntryAhead]));
    if (p + kNameAhead < order.size()) __builtin_prefetch(entries[entryAt(order[p + kNameAhead])].name.data());
    std::size_t i = entryAt(order[p]);
    std::vector<DayCount> days = keepsDays_ ? std::move(days_[i]) : std::vector<DayCount>();
    if (run && renamed_ && run->name == entries_[i].name) {
      run->count += entries_[i].count;
      run->days.insert(run->days.end(), days.begin(), days.end());
      continue;
    }
    if (run) {
      SettleDays(run->days);
      take(std::move(*run));
    }
    run = NameRun{entries_[i].name, entries_[i].count, std::move(days)};
  }
  if (run) {
    SettleDays(run->days);
    take(std::move(*run));
  }
  entries_ = std::vector<Entry>();
  days_ = std::vector<std::vector<DayCount>>();
}

std::vector<NameRun> SendTally::TakeSortedRuns() {
  std::vector<NameRun> runs;
  runs.reserve(size());
  TakeSortedRuns([&runs](NameRun run) { runs.push_back(std::move(run)); });
  return runs;
}

}  // namespace taly
