// Filtering of .tic names and their companions, keeping the order of the rest.
#include "driver/tic_pairs.h"

#include "platform/path_parts.h"

namespace taly {
namespace {

bool HoldsTic(std::string_view name) { return name.find(".tic") != std::string_view::npos; }

bool HasTicExtension(std::string_view name) { return platform::SplitPath(std::string(name)).extension == ".tic"; }

StringList DropAfterTic(const StringList& downloads) {
  StringList kept;
  bool skipNext = false;
  for (const ListItem& item : downloads) {
    if (skipNext) {
      skipNext = false;
      continue;
    }
    kept.Append(item.text);
    skipNext = HasTicExtension(item.text);
  }
  return kept;
}

StringList DropBeforeTic(const StringList& downloads) {
  StringList kept;
  for (std::size_t i = 0; i < downloads.size(); ++i) {
    bool nextIsTic = i + 1 < downloads.size() && HoldsTic(downloads.Text(i + 1));
    if (!nextIsTic) kept.Append(downloads.Text(i));
  }
  return kept;
}

}  // namespace

StringList DropTicCompanions(const StringList& downloads, bool ticBefore) {
  return ticBefore ? DropAfterTic(downloads) : DropBeforeTic(downloads);
}

StringList DropTicNames(const StringList& downloads) {
  StringList kept;
  for (const ListItem& item : downloads) {
    if (!HoldsTic(item.text)) kept.Append(item.text);
  }
  return kept;
}

}  // namespace taly
