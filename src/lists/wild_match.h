// The one wildcard matcher: "*", "?" and bracketed sets, byte for byte, no case
// folding; callers bring pattern and name into the same case first.
#pragma once

#include <string_view>

#include "lists/string_list.h"

namespace taly {

// True when the whole name fits the whole pattern. A set that is never closed fits
// nothing; a "-" as the first item of a set is an ordinary member. Takes time at
// most proportional to the product of the two lengths, and constant stack.
bool WildMatch(std::string_view pattern, std::string_view name);

// True as soon as one pattern of the list, upper-cased, fits the name (which the
// caller gives in upper case); false for an empty list.
bool MatchesAnyPattern(const StringList& patterns, std::string_view name);

}  // namespace taly
