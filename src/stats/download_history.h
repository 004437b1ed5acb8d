// The download history: a text file with one line for each day, area and file
// downloaded that day, and how often. Tab-separated, with a header line:
//
//   day<TAB>count<TAB>area<TAB>name
//   2026-12-21<TAB>3<TAB>Utilities<TAB>pkzip204.exe
//
// day is YYYY-MM-DD, count a decimal number, area the area's name (empty when
// the file was placed without an area), name the file as the statistics name
// it (lower case). The program writes the lines sorted by day, area and name,
// one line for each day, area and name; a reader takes them in any order, adds
// up repeated ones, passes over empty lines and refuses any other line it does
// not understand, naming its number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lists/civil_day.h"

namespace taly {

// The first line of every history file.
inline constexpr std::string_view kHistoryHeader = "day\tcount\tarea\tname";

// One line of a history file, as views into its bytes.
struct HistoryRecord {
  CivilDay day = 0;
  std::uint64_t count = 0;
  std::string_view area;
  std::string_view name;
};

// One addition to the history, owning its texts.
struct HistoryEntry {
  CivilDay day = 0;
  std::string area;
  std::string name;
  std::uint64_t count = 0;

  bool operator==(const HistoryEntry&) const = default;
};

// Reads the records of a history file's bytes one after the other, checking
// every line; the header must come first (an empty file has no records).
class HistoryCursor {
 public:
  explicit HistoryCursor(std::string_view bytes) : HistoryCursor(bytes, 0) {}
  // The same for a piece of a history made of whole lines, whose first line is
  // the file's line linesBefore + 1 (the header is looked for only in the first).
  HistoryCursor(std::string_view bytes, std::size_t linesBefore);

  // Fills record with the next line's; false at the end or at the first line
  // that is not a history line (Damaged then tells).
  bool Next(HistoryRecord& record);
  // Whether reading stopped at a line it could not take.
  bool Damaged() const { return !damage_.empty(); }
  // What is wrong and where ("line 7: the count is not a number"), once Damaged.
  const std::string& Damage() const { return damage_; }
  // Where the line that Next gave last begins in the bytes.
  std::size_t LineStart() const { return lineStart_; }
  // The line that Next gave last, without its line end.
  std::string_view Line() const { return line_; }
  // The number of the last line taken (empty lines and the header included).
  std::size_t LineNumber() const { return lineNumber_; }

 private:
  bool TakeLine(std::string_view& line);
  bool Fail(const char* why);

  std::string_view bytes_;
  std::size_t next_ = 0;
  std::size_t lineStart_ = 0;
  std::size_t lineNumber_ = 0;
  std::string_view line_;
  std::string damage_;
};

// Checks a whole history file; false with damage set at its first bad line.
bool CheckHistory(std::string_view bytes, std::string& damage);

// The history's new bytes: current (the file as it stands, empty when there is
// none) with the additions merged in, a line for each day, area and name. The
// lines before the first day of the additions are kept as they stand; the
// rest are merged and written sorted; an addition without a name or count is
// passed over. Tabs and line ends within an area or a
// name become "_". False, with damage set, when current is not a whole history
// or a count would pass 64 bits.
bool MergeIntoHistory(std::string_view current, const std::vector<HistoryEntry>& additions, std::string& newBytes,
                      std::string& damage);

// The same, taking the file's bytes over: a history whose kept lines stand as
// they are written becomes the new one in place, so that a history of years
// is held once, not twice.
bool MergeIntoHistory(std::string&& current, const std::vector<HistoryEntry>& additions, std::string& newBytes,
                      std::string& damage);

// One history line, ended by a line feed, appended to out.
void AppendHistoryLine(std::string& out, CivilDay day, std::uint64_t count, std::string_view area,
                       std::string_view name);

}  // namespace taly
