// Looking up a report file's list and the description its entry gives.
#include "driver/report_descriptions.h"

#include "areas/file_location.h"
#include "counters/counter_field.h"
#include "counters/list_entry.h"
#include "counters/list_text.h"
#include "lists/text_case.h"
#include "platform/files.h"
#include "platform/path_parts.h"

namespace taly {

// Only a reference to the settings is kept, so they must outlive this object. The areas are loaded
// at the first lookup, not here.
ListDescriptions::ListDescriptions(const Settings& settings) : settings_(settings) {}

const std::string& ListDescriptions::ListBytes(const std::string& path) {
  // The slot stays in the map even when the read fails, so an unreadable list counts as empty and
  // is not tried again. Later insertions don't move map elements, so returned references stay
  // valid.
  auto [slot, fresh] = lists_.try_emplace(path);
  if (fresh && platform::ReadWholeFile(path, platform::Share::DenyNone, slot->second) != platform::OpenResult::Ok)
    slot->second.clear();
  return slot->second;
}

std::string ListDescriptions::DescriptionOf(const std::string& statName) {
  // The fresh flag, not an empty text, tells whether a name was looked up, so files without a
  // description are not searched for again.
  auto [known, fresh] = descriptions_.try_emplace(statName);
  if (fresh) known->second = FindDescription(statName);
  return known->second;
}

std::string ListDescriptions::FindDescription(const std::string& statName) {
  if (!areasLoaded_) {
    // Set before loading, so a failed load is not repeated for each file; the lookup then goes on
    // with the areas freed.
    areasLoaded_ = true;
    if (areas_.LoadAreas(settings_.FArea, settings_.AsciiAreaFile, false) != kAreasLoaded) areas_.FreeAreas();
  }
  platform::PathParts parts = platform::SplitPath(statName);
  FileLocation location;
  location.DownloadName = statName;
  location.StatName = statName;
  location.Extension = parts.extension;
  if (statName.empty() || LocateFilesBbs(location, areas_, nullptr, settings_) == kNoArea) return std::string();
  return EntryDescription(ListBytes(location.FilesBbsPath), parts.base + location.Extension,
                          IsDatelistType(location.ListType));
}

std::string EntryDescription(const std::string& listBytes, const std::string& fileName, bool isDatelist) {
  const std::string wanted = ToLowerAscii(fileName);
  ListLineReader reader(listBytes);
  ListLine line;
  while (reader.Next(line)) {
    std::string text = DosText(line.content);
    // The first matching entry wins.
    if (IsCommentLine(text) || IsContinuationLine(text) || EntryMatchName(text) != wanted) continue;
    FieldSearch field = FindCounterField(text, isDatelist, FieldClosing::Matching);
    // For "FOO.ZIP       [  3] Foo" the field closes at 18, so the search starts at 19 and finds
    // the text at 20.
    std::size_t start = field.Found() ? *field.close + 1 : NameEnd(text);
    std::size_t first = text.find_first_not_of(" \t", start);
    // An entry that ends with its counter has no text left, and substr would throw on npos.
    return first == std::string::npos ? std::string() : text.substr(first);
  }
  return std::string();
}

}  // namespace taly
