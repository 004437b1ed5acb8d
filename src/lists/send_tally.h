// SendTally: the names of a download list folded as they are sent, one entry a
// distinct name with how many times and on which days it was sent, so that its
// memory grows with the distinct names and their days, not with the sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "lists/civil_day.h"
#include "lists/name_runs.h"
#include "lists/string_list.h"

namespace taly {

class SendTally {
 public:
  // keepsDays: the days of the sends are kept (else every entry's days stay empty).
  explicit SendTally(bool keepsDays) : keepsDays_(keepsDays) {}
  SendTally(SendTally&&) = default;
  SendTally& operator=(SendTally&&) = default;

  // Counts one send of name on day; a new name becomes the last entry.
  void Add(std::string_view name, CivilDay day) { AddHashed(name, HashOf(name), day); }
  // Adds nameAt(i) on dayAt(i) for i from 0 to count - 1, in that order, as Add
  // does; the table's slots, entries and names are asked for a few names ahead
  // (at 100,000 distinct names they are far apart in memory).
  template <typename NameAt, typename DayAt>
  void AddEach(std::size_t count, NameAt nameAt, DayAt dayAt);
  // Adds other's entries behind this one's, in their order (a name already here
  // adds to its entry), and takes over other's stand-ins.
  void Merge(SendTally&& other);

  // The distinct names, in the order in which they were first sent.
  std::size_t size() const { return entries_.size(); }
  std::string_view Name(std::size_t index) const { return entries_[index].name; }
  // Gives the entry at index another name from now on (the text is copied).
  // Renaming comes once every send is in: no name is added after it.
  void Rename(std::size_t index, std::string_view name);
  // Leaves the entry at index out of Sends and SortedRuns.
  void Drop(std::size_t index) { entries_[index].dropped = true; }
  // The sends of the entries not dropped.
  std::size_t Sends() const;

  // The runs SortedRuns gives for a list holding every send of the entries not
  // dropped: entries of equal names added up, in byte order, with their days.
  // Given once: the entries go, and the tally keeps only the names the views
  // point to; it must outlive them.
  std::vector<NameRun> TakeSortedRuns();
  // Hands the runs TakeSortedRuns gives to take, one by one in their order,
  // without holding them all.
  void TakeSortedRuns(const std::function<void(NameRun)>& take);

  // Once the runs it gave are done with: releases the names they point to
  // (the stand-ins stay).
  void ReleaseNames() {
    chunks_ = std::vector<std::unique_ptr<char[]>>();
    chunkUsed_ = chunkSize_ = 0;
  }

  // The list elements the tally stands for in the process's live count.
  ElementStandIns& standIns() { return *standIns_; }

 private:
  struct Entry {
    std::string_view name;  // into chunks_
    std::size_t count = 0;
    std::uint32_t hash = 0;  // of the name first sent, as the table's slots are found
    bool dropped = false;
  };
  static std::uint32_t HashOf(std::string_view name);
  void AddHashed(std::string_view name, std::uint32_t hash, CivilDay day);
  std::string_view Store(std::string_view text);
  std::size_t EntryOf(std::string_view name, std::uint32_t hash);
  // The three steps of a look-up whose data AddEach asks for ahead: the slot,
  // the entry it holds, that entry's name.
  void FetchSlot(std::uint32_t hash) const;
  void FetchEntry(std::uint32_t hash) const;
  void FetchName(std::uint32_t hash) const;
  // Doubles the table's slots and places every entry again.
  void GrowTable();

  bool keepsDays_;
  std::vector<Entry> entries_;
  // The days of each entry, in the order sent, a day once for each stretch of
  // it; empty when the tally keeps no days.
  std::vector<std::vector<DayCount>> days_;
  // The entries by the name first sent, open addressing: each slot holds an
  // entry's index + 1 (0: free); at most half of them are taken.
  std::vector<std::uint32_t> slots_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t chunkUsed_ = 0;
  std::size_t chunkSize_ = 0;
  bool renamed_ = false;  // two entries may have the same name
  std::unique_ptr<ElementStandIns> standIns_ = std::make_unique<ElementStandIns>();
};

template <typename NameAt, typename DayAt>
void SendTally::AddEach(std::size_t count, NameAt nameAt, DayAt dayAt) {
  // A table of fewer entries stays in the processor's caches: asking ahead
  // would only cost.
  constexpr std::size_t kFarApart = 16384;
  if (entries_.size() < kFarApart) {
    for (std::size_t i = 0; i < count; ++i) Add(nameAt(i), dayAt(i));
    return;
  }
  constexpr std::size_t kLag = 4;  // names between two steps
  constexpr std::size_t kHeld = 4 * kLag;
  std::uint32_t hashes[kHeld];
  for (std::size_t i = 0; i < count + 3 * kLag; ++i) {
    if (i < count) {
      hashes[i % kHeld] = HashOf(nameAt(i));
      FetchSlot(hashes[i % kHeld]);
    }
    if (i >= kLag && i - kLag < count) FetchEntry(hashes[(i - kLag) % kHeld]);
    if (i >= 2 * kLag && i - 2 * kLag < count) FetchName(hashes[(i - 2 * kLag) % kHeld]);
    if (i >= 3 * kLag) {
      std::size_t added = i - 3 * kLag;
      AddHashed(nameAt(added), hashes[added % kHeld], dayAt(added));
    }
  }
}

}  // namespace taly
