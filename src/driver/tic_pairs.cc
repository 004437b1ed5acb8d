// Filtering of .tic names and their companions, in place, keeping the order of
// the rest.
#include "driver/tic_pairs.h"

#include <algorithm>

#include "platform/path_parts.h"

namespace taly {
namespace {

// Whether element i is the first of its log.
bool StartsALog(const LogEnds& logEnds, std::size_t i) {
  return i > 0 && std::binary_search(logEnds.begin(), logEnds.end(), i);
}

// Whether element i is the last of its log (or of the list).
bool EndsALog(const StringList& downloads, const LogEnds& logEnds, std::size_t i) {
  return i + 1 >= downloads.size() || std::binary_search(logEnds.begin(), logEnds.end(), i + 1);
}

void DropAfterTic(StringList& downloads, const LogEnds& logEnds, SentDays* days) {
  bool skipNext = false;
  KeepIfWithDays(downloads, days, [&](std::size_t i) {
    if (StartsALog(logEnds, i)) skipNext = false;
    if (skipNext) {
      skipNext = false;
      return false;
    }
    skipNext = HasTicExtension(downloads.Text(i));
    return true;
  });
}

void DropBeforeTic(StringList& downloads, const LogEnds& logEnds, SentDays* days) {
  // KeepIf moves elements only to earlier places, so the element after i is
  // still the original one when i is decided.
  KeepIfWithDays(downloads, days, [&](std::size_t i) {
    return EndsALog(downloads, logEnds, i) || !HoldsTic(downloads.Text(i + 1));
  });
}

}  // namespace

bool HoldsTic(std::string_view name) { return name.find(".tic") != std::string_view::npos; }

// An extension is a piece of the name, so only a name holding ".tic" can have
// it: the others, nearly every send, are not split.
bool HasTicExtension(std::string_view name) {
  return HoldsTic(name) && platform::SplitPath(std::string(name)).extension == ".tic";
}

void DropTicCompanions(StringList& downloads, bool ticBefore, const LogEnds& logEnds, SentDays* days) {
  if (ticBefore) {
    DropAfterTic(downloads, logEnds, days);
  } else {
    DropBeforeTic(downloads, logEnds, days);
  }
}

void DropTicNames(StringList& downloads, SentDays* days) {
  KeepIfWithDays(downloads, days, [&](std::size_t i) { return !HoldsTic(downloads.Text(i)); });
}

}  // namespace taly
