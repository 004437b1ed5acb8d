// Keeping the day runs of a download list in step with its elements.
#include "lists/sent_days.h"

namespace taly {

void SentDays::TruncateTo(std::size_t index) {
  while (!spans_.empty() && spans_.back().first >= index) spans_.pop_back();
}

void SentDays::KeepOnly(const std::vector<bool>& kept) {
  std::vector<Span> spans;
  std::size_t next = 0;  // the new index of the next kept element
  std::size_t span = 0;
  for (std::size_t index = 0; index < kept.size(); ++index) {
    while (span + 1 < spans_.size() && spans_[span + 1].first <= index) ++span;
    if (!kept[index]) continue;
    if (span < spans_.size() && (spans.empty() || spans.back().day != spans_[span].day))
      spans.push_back(Span{next, spans_[span].day});
    ++next;
  }
  spans_ = std::move(spans);
}

}  // namespace taly
