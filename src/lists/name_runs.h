// The runs of equal names on a download list: each name with the number of
// times it stands there in a row, as the counting run tallies them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "lists/string_list.h"

namespace taly {

// A text of a list and how many times it stands there in a row. The view points
// into the list, which must outlive it.
struct NameRun {
  std::string_view name;
  std::size_t count = 0;
};

// The runs of adjacent equal texts, in list order.
std::vector<NameRun> AdjacentRuns(const StringList& list);

// The runs the list would have once sorted by its texts in byte order: each
// distinct text once, with the number of times it stands in the list, in byte
// order. The list itself is not reordered; only its distinct texts are sorted,
// which costs far less than sorting every element of a busy log.
std::vector<NameRun> SortedRuns(const StringList& list);

}  // namespace taly
