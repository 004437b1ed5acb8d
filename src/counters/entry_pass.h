// One pass of the counting run over a list's bytes: every line that is no entry,
// and the part from the end-of-file mark on, come through byte for byte; each
// entry line is handed to the caller to change, and keeps its own line end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "counters/list_entry.h"
#include "counters/list_text.h"
#include "lists/spliced_text.h"

namespace taly {

// The new bytes of the list: edit(content, matchName) is called for each entry
// line in list order with the line's bytes in front of its line end (hard spaces
// made blanks when KillHardSpace is set) and may change them.
template <typename Edit>
std::string RewriteEntries(std::string_view bytes, const Settings& settings, Edit&& edit) {
  ListLineReader reader(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  std::string content;
  ListLine line;
  for (long lineNumber = 1; reader.Next(line); ++lineNumber) {
    if (!IsEntryLine(line, lineNumber, settings)) {
      out.append(line.content).append(line.end);
      continue;
    }
    content.assign(line.content);
    if (settings.KillHardSpace) HardSpaceToBlank(content);
    edit(content, EntryMatchName(content));
    out.append(content).append(line.end);
  }
  out.append(reader.Tail());
  return out;
}

// The edits that give the same new bytes as RewriteEntries, for an edit that
// changes only the entry lines that fits(content, name) takes (it sets name to
// the line's match name when it does): one edit a line whose bytes change, in
// front of its line end; the other lines are never copied. With KillHardSpace
// every entry line may change, so each one is handed over as above.
template <typename Fits, typename Edit>
std::vector<TextEdit> FittingEntryEdits(std::string_view bytes, const Settings& settings, Fits&& fits, Edit&& edit) {
  ListLineReader reader(bytes);
  std::vector<TextEdit> edits;
  std::string content, name;
  ListLine line;
  for (long lineNumber = 1; reader.Next(line); ++lineNumber) {
    if (!IsEntryLine(line, lineNumber, settings)) continue;
    if (settings.KillHardSpace) {
      content.assign(line.content);
      HardSpaceToBlank(content);
      edit(content, EntryMatchName(content));
    } else {
      if (!fits(line.content, name)) continue;
      content.assign(line.content);
      edit(content, name);
    }
    if (content == line.content) continue;
    edits.push_back(TextEdit{.at = static_cast<std::size_t>(line.content.data() - bytes.data()),
                             .length = line.content.size(),
                             .bytes = content});
  }
  return edits;
}

}  // namespace taly
