// The day on which each name of a download list was sent, kept as runs of
// equal days: a log is written in time order, so its memory grows with the days
// a list covers, not with its names.
#pragma once

#include <cstddef>
#include <vector>

#include "lists/civil_day.h"
#include "lists/string_list.h"

namespace taly {

// The days of a download list's elements, one run for each stretch of elements
// sent on the same day.
class SentDays {
 public:
  // A run of names sent on one day: from the element first on, up to the next run.
  struct Span {
    std::size_t first = 0;
    CivilDay day = 0;
    bool operator==(const Span&) const = default;
  };

  // Notes the day of the element at index, the list's last one; every element
  // appended to the list must be noted, in order.
  void Note(std::size_t index, CivilDay day) {
    if (spans_.empty() || spans_.back().day != day) spans_.push_back(Span{index, day});
  }
  // Forgets the days of the elements from index on.
  void TruncateTo(std::size_t index);
  // Keeps the days of the elements for which kept[index] is true, as
  // StringList::KeepIf keeps the elements themselves.
  void KeepOnly(const std::vector<bool>& kept);
  // The runs in list order; the last one reaches to the list's end.
  const std::vector<Span>& Spans() const { return spans_; }

 private:
  std::vector<Span> spans_;
};

// Walks the days of a list's elements in order, one step an element.
class DayWalk {
 public:
  explicit DayWalk(const SentDays* days) : spans_(days != nullptr ? &days->Spans() : nullptr) {}

  // Whether the list's days are known (else DayOf must not be called).
  bool Known() const { return spans_ != nullptr && !spans_->empty(); }
  // The day of element index; called with index 0, 1, 2 and so on.
  CivilDay DayOf(std::size_t index) {
    while (span_ + 1 < spans_->size() && (*spans_)[span_ + 1].first <= index) ++span_;
    return (*spans_)[span_].day;
  }

 private:
  const std::vector<SentDays::Span>* spans_;
  std::size_t span_ = 0;
};

// Keeps the elements of list for which keep(index) is true, as KeepIf does, and
// the days of days (when not null) with them.
template <typename Keep>
void KeepIfWithDays(StringList& list, SentDays* days, Keep keep) {
  if (days == nullptr) return list.KeepIf(keep);
  std::vector<bool> kept(list.size(), false);
  list.KeepIf([&](std::size_t index) { return kept[index] = keep(index); });
  days->KeepOnly(kept);
}

}  // namespace taly
