// StringList storage: texts live in fixed chunks that never move, elements are
// small slots pointing into them, so a list of a million names costs little more
// than the names themselves.
#include "lists/string_list.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace taly {
namespace {
long g_liveElements = 0;
constexpr std::size_t kChunkSize = 256 * 1024;
// Gives an empty text a non-null address, because a null data pointer in a slot means that the
// companion is absent.
const char kEmpty[1] = {'\0'};
}  // namespace

long ListElementCount() { return g_liveElements; }

void ElementStandIns::Set(long elements) {
  // Only the difference reaches the shared count: Set(10) and then Set(4) adds 10, then takes off
  // 6. The destructor's Set(0) therefore removes exactly what is still held.
  g_liveElements += elements - count_;
  count_ = elements;
}

// KeepIf is a template in the header and can't reach the counter, which is local to this file, so
// it reports dropped elements through here.
void StringList::ForgetElements(std::size_t count) { g_liveElements -= static_cast<long>(count); }

StringList::~StringList() { g_liveElements -= static_cast<long>(texts_.size()); }

// The live count stays as it is, since the elements only change owner; the emptied source
// subtracts nothing when it is destroyed.
StringList::StringList(StringList&& other) noexcept
    : texts_(std::move(other.texts_)),
      extras_(std::move(other.extras_)),
      chunks_(std::move(other.chunks_)),
      withExtras_(other.withExtras_),
      chunkUsed_(other.chunkUsed_),
      chunkSize_(other.chunkSize_) {
  other.texts_.clear();
  other.extras_.clear();
  other.withExtras_ = false;
  // With no room recorded, the source's next Store opens a new chunk instead of writing through
  // back() of an empty vector.
  other.chunkUsed_ = other.chunkSize_ = 0;
}

StringList& StringList::operator=(StringList&& other) noexcept {
  // Without this test, assigning a list to itself would clear its own elements first.
  if (this != &other) {
    Clear();
    texts_ = std::move(other.texts_);
    extras_ = std::move(other.extras_);
    chunks_ = std::move(other.chunks_);
    withExtras_ = other.withExtras_;
    chunkUsed_ = other.chunkUsed_;
    chunkSize_ = other.chunkSize_;
    other.texts_.clear();
    other.extras_.clear();
    other.withExtras_ = false;
    other.chunkUsed_ = other.chunkSize_ = 0;
  }
  return *this;
}

StringList::Slot StringList::Store(std::string_view text) {
  if (text.empty()) return Slot{kEmpty, 0};
  if (text.size() > kChunkSize / 4) {
    // A long text gets a chunk of its own, so that the shared chunk is not wasted.
    chunks_.push_back(std::make_unique<char[]>(text.size()));
    std::memcpy(chunks_.back().get(), text.data(), text.size());
    Slot slot{chunks_.back().get(), static_cast<std::uint32_t>(text.size())};
    // Short texts are written to chunks_.back(), so the shared chunk must stay last. The slot
    // stays valid, as the swap exchanges only the owning pointers.
    if (chunks_.size() >= 2 && chunkSize_ != 0) std::swap(chunks_[chunks_.size() - 1], chunks_[chunks_.size() - 2]);
    return slot;
  }
  // A text is never split: with 262000 of 262144 bytes used, a 200-byte text opens a new chunk and
  // the last 144 bytes stay unused.
  if (chunkSize_ == 0 || chunkUsed_ + text.size() > chunkSize_) {
    chunks_.push_back(std::make_unique<char[]>(kChunkSize));
    chunkSize_ = kChunkSize;
    chunkUsed_ = 0;
  }
  char* target = chunks_.back().get() + chunkUsed_;
  std::memcpy(target, text.data(), text.size());
  chunkUsed_ += text.size();
  return Slot{target, static_cast<std::uint32_t>(text.size())};
}

void StringList::Append(std::string_view text, std::optional<std::string_view> extra1,
                        std::optional<std::string_view> extra2, std::optional<std::string_view> extra3) {
  if ((extra1 || extra2 || extra3) && !withExtras_) {
    // Elements appended before the first companion get rows of null slots, so that extras_ and
    // texts_ keep sharing one index.
    extras_.resize(texts_.size());
    withExtras_ = true;
  }
  texts_.push_back(Store(text));
  if (withExtras_) {
    std::array<Slot, 3> slots{};
    const std::optional<std::string_view>* given[3] = {&extra1, &extra2, &extra3};
    for (int i = 0; i < 3; ++i) {
      if (*given[i]) slots[i] = Store(**given[i]);
    }
    extras_.push_back(slots);
  }
  ++g_liveElements;
}

std::optional<std::string_view> StringList::Extra(std::size_t index, int which) const {
  // Only which is range-checked; index must be below size().
  if (!withExtras_ || which < 1 || which > 3) return std::nullopt;
  const Slot& slot = extras_[index][static_cast<std::size_t>(which - 1)];
  if (slot.data == nullptr) return std::nullopt;
  return View(slot);
}

ListItem StringList::At(std::size_t index) const {
  return ListItem{Text(index), Extra(index, 1), Extra(index, 2), Extra(index, 3)};
}

void StringList::Clear() {
  g_liveElements -= static_cast<long>(texts_.size());
  texts_.clear();
  texts_.shrink_to_fit();
  extras_.clear();
  extras_.shrink_to_fit();
  withExtras_ = false;
  chunks_.clear();
  chunkUsed_ = chunkSize_ = 0;
}

int StringList::Compare(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  // An absent companion arrives as a view with null data, so memcmp is skipped when there is
  // nothing to compare.
  int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  // When one text is a prefix of the other, the shorter sorts first: "AB" before "ABC".
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void StringList::Sort(SortKey key, SortDirection direction) {
  bool ascending = direction == SortDirection::kAscending;
  if (key == SortKey::kText && !withExtras_) {
    std::stable_sort(texts_.begin(), texts_.end(), [ascending](const Slot& a, const Slot& b) {
      // Descending swaps the operands rather than reversing the result, so equal texts keep their
      // order.
      return ascending ? Compare(View(a), View(b)) < 0 : Compare(View(b), View(a)) < 0;
    });
    return;
  }
  // Sorting indices first lets a text and its companions move together afterwards.
  std::vector<std::uint32_t> order(texts_.size());
  std::iota(order.begin(), order.end(), 0u);
  auto keyOf = [&](std::uint32_t i) -> std::string_view {
    if (key == SortKey::kText || !withExtras_) return View(texts_[i]);
    // kExtra1 has the value 1 and its text is in column 0.
    const Slot& slot = extras_[i][static_cast<std::size_t>(key) - 1];
    return slot.data == nullptr ? std::string_view() : View(slot);
  };
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return ascending ? Compare(keyOf(a), keyOf(b)) < 0 : Compare(keyOf(b), keyOf(a)) < 0;
  });
  std::vector<Slot> texts(texts_.size());
  std::vector<std::array<Slot, 3>> extras(extras_.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    // order[i] is the old index of the element that lands at i: with order {2, 0, 1} the third
    // element comes first.
    texts[i] = texts_[order[i]];
    if (withExtras_) extras[i] = extras_[order[i]];
  }
  texts_ = std::move(texts);
  extras_ = std::move(extras);
}

}  // namespace taly
