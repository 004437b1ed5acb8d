// Reading, checking and merging the download history's lines.
#include "stats/download_history.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

namespace taly {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A decimal number that fits 64 bits.
bool ParseCount(std::string_view text, std::uint64_t& count) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
  if (text.empty()) return false;
  count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, because the product could wrap. For 18446744073709551615 the
    // count before the last digit, 1844674407370955161, just equals the limit for a 5; a last
    // digit of 6 lowers the limit by one and is refused.
    if (count > (kLargest - digit) / 10) return false;
    count = count * 10 + digit;
  }
  return true;
}

// Splits a line at its tabs into exactly four fields.
bool SplitFields(std::string_view line, std::string_view (&fields)[4]) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) return false;
    fields[i] = line.substr(start, tab - start);
    start = tab + 1;
  }
  fields[3] = line.substr(start);
  // A fourth tab would mean a fifth field, so the line is refused rather than the tab taken into
  // the name.
  return fields[3].find('\t') == std::string_view::npos;
}

std::string FieldText(std::string_view text) {
  std::string field(text);
  // A tab or line feed left in a text would split the written line into more fields or lines, and
  // the next reading would refuse the file; a CR at the end of a name would be lost in TakeLine.
  std::replace_if(field.begin(), field.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, '_');
  return field;
}

void AppendCount(std::string& out, std::uint64_t count) {
  char digits[24];
  std::size_t length = 0;
  // The digits come out lowest first and are then appended in reverse. The test stands at the end
  // so that 0 still gives one digit; the largest 64-bit count has 20, which the array holds.
  do {
    digits[length++] = static_cast<char>('0' + count % 10);
    count /= 10;
  } while (count != 0);
  while (length > 0) out.push_back(digits[--length]);
}

using MergeKey = std::tuple<CivilDay, std::string, std::string>;  // day, area, name
using MergedLines = std::map<MergeKey, std::uint64_t>;

bool AddCount(MergedLines& lines, MergeKey key, std::uint64_t count) {
  // A key not seen before starts at 0. When the sum would wrap, the total stays as it was.
  std::uint64_t& total = lines[std::move(key)];
  if (count > std::numeric_limits<std::uint64_t>::max() - total) return false;
  total += count;
  return true;
}

CivilDay FirstDayOf(const std::vector<HistoryEntry>& additions) {
  // Without additions the result is the largest day there is, so a merge treats earlier days as
  // kept. Additions that the merge later passes over still count here.
  CivilDay first = std::numeric_limits<CivilDay>::max();
  for (const HistoryEntry& entry : additions) first = std::min(first, entry.day);
  return first;
}

}  // namespace

HistoryCursor::HistoryCursor(std::string_view bytes, std::size_t linesBefore)
    : bytes_(bytes), lineNumber_(linesBefore) {
  // A piece from further on in the file has neither a byte order mark nor a header, so its first
  // line is already a record.
  if (linesBefore > 0) return;
  if (bytes_.substr(0, kByteOrderMark.size()) == kByteOrderMark) next_ = kByteOrderMark.size();
  std::string_view header;
  // The header is compared after TakeLine has dropped its CRs, so one ended by CR LF is accepted.
  // Bytes that hold nothing, or just the mark, count as an empty history.
  if (next_ < bytes_.size() && TakeLine(header) && header != kHistoryHeader)
    Fail("the first line is not the history's header");
}

bool HistoryCursor::TakeLine(std::string_view& line) {
  if (next_ >= bytes_.size()) return false;
  lineStart_ = next_;
  ++lineNumber_;
  std::size_t end = bytes_.find('\n', next_);
  if (end == std::string_view::npos) end = bytes_.size();
  line = bytes_.substr(next_, end - next_);
  // Every CR before the line feed goes: what a spreadsheet or a DOS editor writes.
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // After a last line without a line feed this is one past the end, which the >= at the top allows
  // for.
  next_ = end + 1;
  return true;
}

bool HistoryCursor::Fail(const char* why) {
  damage_ = "line " + std::to_string(lineNumber_) + ": " + why;
  // Moving to the end stops any further reading; the text in damage_ is what makes Damaged true.
  next_ = bytes_.size();
  return false;
}

bool HistoryCursor::Next(HistoryRecord& record) {
  if (Damaged()) return false;
  std::string_view line;
  do {
    if (!TakeLine(line)) return false;
  } while (line.empty());
  line_ = line;
  std::string_view fields[4];
  if (!SplitFields(line, fields)) return Fail("not four fields separated by tabs");
  std::optional<CivilDay> day = ParseDay(fields[0]);
  if (!day) return Fail("the day is not a date written YYYY-MM-DD");
  // The count is parsed straight into record, so a refused line can leave a changed count there;
  // record holds a line just when Next returned true.
  if (!ParseCount(fields[1], record.count)) return Fail("the count is not a number");
  if (fields[3].empty()) return Fail("the name is empty");
  record.day = *day;
  record.area = fields[2];
  record.name = fields[3];
  return true;
}

bool CheckHistory(std::string_view bytes, std::string& damage) {
  HistoryCursor cursor(bytes);
  HistoryRecord record;
  while (cursor.Next(record)) {
  }
  damage = cursor.Damage();
  return !cursor.Damaged();
}

void AppendHistoryLine(std::string& out, CivilDay day, std::uint64_t count, std::string_view area,
                       std::string_view name) {
  AppendDay(out, day);
  out.push_back('\t');
  AppendCount(out, count);
  out.push_back('\t');
  out.append(area);
  out.push_back('\t');
  out.append(name);
  out.push_back('\n');
}

namespace {

// The kept lines of a merge: the lines before the additions' first day, as
// they stand. While they stand in the file exactly as they are written (the
// header first, each line ended by a line feed alone), they are only counted,
// and the file's own bytes become the new ones; the first line that is not so
// starts a copy.
class KeptLines {
 public:
  explicit KeptLines(std::string_view current)
      : current_(current), verbatim_(current.substr(0, kHistoryHeader.size() + 1) == HeaderLine()) {
    // end_ is where the verbatim part of the file ends, at first just behind the header. An empty
    // file, or one with a byte order mark, does not begin with the header line and starts as a
    // copy, which supplies the header.
    end_ = verbatim_ ? kHistoryHeader.size() + 1 : 0;
    if (!verbatim_) copy_.append(HeaderLine());
  }

  void Keep(const HistoryCursor& cursor) {
    std::string_view line = cursor.Line();
    std::size_t start = cursor.LineStart();
    // The line must begin where the last kept one ended and have its line feed right behind its
    // text. A skipped empty line breaks the first condition; a CR or a missing last line feed
    // breaks the second.
    if (verbatim_ && start == end_ && start + line.size() < current_.size() && current_[start + line.size()] == '\n') {
      end_ = start + line.size() + 1;
      return;
    }
    // The verbatim part is copied once, at the first line that differs; from then on each kept
    // line is appended to the copy.
    if (verbatim_) copy_.append(current_.substr(0, end_));
    verbatim_ = false;
    copy_.append(line).push_back('\n');
  }

  // The kept lines with the header, reusing the file's bytes when they are all verbatim.
  std::string Take(std::string&& current) {
    if (!verbatim_) return std::move(copy_);
    // Cutting at end_ drops the lines that went into the merge. current must be the string that
    // the constructor's view looks into, or end_ would not fit it.
    current.resize(end_);
    return std::move(current);
  }

 private:
  static std::string HeaderLine() { return std::string(kHistoryHeader) + "\n"; }

  std::string_view current_;
  bool verbatim_;
  std::size_t end_ = 0;
  std::string copy_;
};

}  // namespace

bool MergeIntoHistory(std::string_view current, const std::vector<HistoryEntry>& additions, std::string& newBytes,
                      std::string& damage) {
  // The copy leaves the caller's bytes alone and, being a temporary, selects the overload below.
  return MergeIntoHistory(std::string(current), additions, newBytes, damage);
}

bool MergeIntoHistory(std::string&& current, const std::vector<HistoryEntry>& additions, std::string& newBytes,
                      std::string& damage) {
  const CivilDay firstDay = FirstDayOf(additions);
  // kept and cursor both look into current, so it must stay unchanged until the reading is over
  // and Take moves it.
  KeptLines kept(current);
  MergedLines merged;
  bool merging = false;
  HistoryCursor cursor(current);
  HistoryRecord record;
  while (cursor.Next(record)) {
    // Once set, merging stays set: with additions from 2026-12-10 on, a line of 2026-12-21
    // followed by one of 2026-12-01 sends both into the map, and the older line comes out sorted.
    merging = merging || record.day >= firstDay;
    if (!merging) {
      kept.Keep(cursor);
    } else if (!AddCount(merged, {record.day, std::string(record.area), std::string(record.name)}, record.count)) {
      damage = "a count of " + std::string(record.name) + " passes 64 bits";
      return false;
    }
  }
  if (cursor.Damaged()) {
    damage = cursor.Damage();
    return false;
  }
  for (const HistoryEntry& entry : additions) {
    if (entry.name.empty() || entry.count == 0) continue;
    // The key uses the cleaned texts, so an addition named "a<TAB>b" adds to the line of "a_b"
    // instead of making a second one.
    if (!AddCount(merged, {entry.day, FieldText(entry.area), FieldText(entry.name)}, entry.count)) {
      damage = "a count of " + entry.name + " passes 64 bits";
      return false;
    }
  }
  std::string out = kept.Take(std::move(current));
  // The map's order of day, area and name is the file's order. A line with count 0 is dropped
  // here, though one among the kept lines stays.
  for (const auto& [key, count] : merged) {
    const auto& [day, area, name] = key;
    if (count != 0) AppendHistoryLine(out, day, count, area, name);
  }
  // newBytes is set only after everything has succeeded, so a failed merge leaves it as it was.
  newBytes = std::move(out);
  return true;
}

}  // namespace taly
