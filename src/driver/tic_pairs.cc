// Filtering of .tic names and their companions, in place, keeping the order of
// the rest.
#include "driver/tic_pairs.h"

#include "platform/path_parts.h"

namespace taly {
namespace {

bool HoldsTic(std::string_view name) { return name.find(".tic") != std::string_view::npos; }

bool HasTicExtension(std::string_view name) { return platform::SplitPath(std::string(name)).extension == ".tic"; }

void DropAfterTic(StringList& downloads) {
  bool skipNext = false;
  downloads.KeepIf([&](std::size_t i) {
    if (skipNext) {
      skipNext = false;
      return false;
    }
    skipNext = HasTicExtension(downloads.Text(i));
    return true;
  });
}

void DropBeforeTic(StringList& downloads) {
  // KeepIf moves elements only to earlier places, so the element after i is
  // still the original one when i is decided.
  downloads.KeepIf([&](std::size_t i) { return !(i + 1 < downloads.size() && HoldsTic(downloads.Text(i + 1))); });
}

}  // namespace

void DropTicCompanions(StringList& downloads, bool ticBefore) {
  if (ticBefore) {
    DropAfterTic(downloads);
  } else {
    DropBeforeTic(downloads);
  }
}

void DropTicNames(StringList& downloads) {
  downloads.KeepIf([&](std::size_t i) { return !HoldsTic(downloads.Text(i)); });
}

}  // namespace taly
