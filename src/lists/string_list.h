// StringList: the one container of the program. Elements keep the order in which
// they were appended; each holds a main text and up to three companion texts. A
// stable sort reorders a list by any one of the four texts, and a process-wide
// count of live elements feeds the debug lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taly {

// One element as seen by a reader. Stored texts never move, so the views stay
// valid until the list is cleared or destroyed.
struct ListItem {
  std::string_view text;
  std::optional<std::string_view> extra1;
  std::optional<std::string_view> extra2;
  std::optional<std::string_view> extra3;
};

// What StringList::Sort compares: the main text or one of the companion texts 1 to 3.
enum class SortKey { kText, kExtra1, kExtra2, kExtra3 };

// The order in which StringList::Sort puts the keys.
enum class SortDirection { kAscending, kDescending };

class StringList {
 public:
  StringList() = default;
  ~StringList();
  StringList(StringList&& other) noexcept;
  StringList& operator=(StringList&& other) noexcept;
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;

  // Adds one element at the tail, in constant time; the texts are copied.
  void Append(std::string_view text, std::optional<std::string_view> extra1 = std::nullopt,
              std::optional<std::string_view> extra2 = std::nullopt,
              std::optional<std::string_view> extra3 = std::nullopt);

  std::size_t size() const { return texts_.size(); }
  bool empty() const { return texts_.empty(); }

  std::string_view Text(std::size_t index) const { return View(texts_[index]); }
  // Companion text 1 to 3 of an element, or nothing when it is absent.
  std::optional<std::string_view> Extra(std::size_t index, int which) const;
  ListItem At(std::size_t index) const;

  // Releases every element and its texts.
  void Clear();

  // Keeps the elements for which keep(index) is true, in their order; keep is
  // called once for each element, first to last. The texts are not copied.
  template <typename Keep>
  void KeepIf(Keep keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      if (!keep(i)) continue;
      texts_[kept] = texts_[i];
      if (withExtras_) extras_[kept] = extras_[i];
      ++kept;
    }
    ForgetElements(texts_.size() - kept);
    texts_.resize(kept);
    if (withExtras_) extras_.resize(kept);
  }

  // Reorders the whole list by the key, stable in both directions; an absent
  // companion text sorts as an empty one, and while no element has companions
  // every key sorts by the text. Bytes compare as unsigned values.
  void Sort(SortKey key, SortDirection direction);

  class Iterator {
   public:
    Iterator(const StringList* list, std::size_t index) : list_(list), index_(index) {}
    ListItem operator*() const { return list_->At(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return index_ != other.index_; }

   private:
    const StringList* list_;
    std::size_t index_;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

 private:
  struct Slot {
    const char* data = nullptr;  // nullptr: an absent companion text
    std::uint32_t size = 0;
  };
  static std::string_view View(const Slot& slot) { return std::string_view(slot.data, slot.size); }
  Slot Store(std::string_view text);
  static int Compare(std::string_view a, std::string_view b);
  static void ForgetElements(std::size_t count);

  std::vector<Slot> texts_;
  std::vector<std::array<Slot, 3>> extras_;  // empty while no element has a companion
  std::vector<std::unique_ptr<char[]>> chunks_;
  bool withExtras_ = false;
  std::size_t chunkUsed_ = 0;
  std::size_t chunkSize_ = 0;
};

// The number of list elements alive in the whole process.
long ListElementCount();

// Elements that a structure folded away (a tally keeping one count for many equal
// names) but that the live count goes on counting as if they stood on a list, so
// that the debug lines read the same; released when the stand-ins go.
class ElementStandIns {
 public:
  ElementStandIns() = default;
  ~ElementStandIns() { Set(0); }
  ElementStandIns(const ElementStandIns&) = delete;
  ElementStandIns& operator=(const ElementStandIns&) = delete;

  // Makes the stand-ins count elements in all.
  void Set(long elements);
  void Add(long elements) { Set(count_ + elements); }
  long count() const { return count_; }

 private:
  long count_ = 0;
};

}  // namespace taly
