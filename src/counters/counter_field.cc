// Recognising, reading and writing the bracketed counter field of an entry line.
#include "counters/counter_field.h"

#include <algorithm>

namespace taly {
namespace {

constexpr std::string_view kOpening = "[{(<";
constexpr std::string_view kClosing = "]})>";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Words of an entry line are separated by blanks and tabs, as the BBS's lister has it.
bool Separates(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipSeparators(std::string_view line, std::size_t p) {
  while (p < line.size() && Separates(line[p])) ++p;
  return p;
}

std::size_t SkipWord(std::string_view line, std::size_t p) {
  while (p < line.size() && !Separates(line[p])) ++p;
  return p;
}

// Skips one word and the blanks after it; false when the line ends on the way.
bool SkipWordAndBlanks(std::string_view line, std::size_t& p) {
  p = SkipWord(line, p);
  if (p >= line.size()) return false;
  p = SkipSeparators(line, p);
  return p < line.size();
}

bool ClosesField(char opening, char c, FieldClosing closing) {
  std::size_t kind = kClosing.find(c);
  if (kind == std::string_view::npos) return false;
  return closing == FieldClosing::Any || kOpening[kind] == opening;
}

// The closing bracket of the field opening at open, if only digits and blanks
// stand before it.
std::optional<std::size_t> FindClosing(std::string_view line, std::size_t open, FieldClosing closing) {
  for (std::size_t i = open + 1; i < line.size(); ++i) {
    if (ClosesField(line[open], line[i], closing)) return i;
    if (!IsDigit(line[i]) && line[i] != ' ') return std::nullopt;
  }
  return std::nullopt;
}

bool OpensField(std::string_view line, std::size_t p, FieldClosing closing) {
  return kOpening.find(line[p]) != std::string_view::npos && FindClosing(line, p, closing).has_value();
}

// Moves p to where a field may open; false when the line ends before. A field is
// never taken for one of the two Datelist words: a field given to a line with
// fewer words stands where the second one would, and must be found there again.
bool SkipToFieldStart(std::string_view line, bool isDatelist, FieldClosing closing, std::size_t& p) {
  p = SkipSeparators(line, p);
  if (p >= line.size()) return false;
  if (line[p] == '/' && !SkipWordAndBlanks(line, p)) return false;
  for (int word = 0; isDatelist && word < 2; ++word) {
    if (OpensField(line, p, closing)) return true;
    if (!SkipWordAndBlanks(line, p)) return false;
  }
  return true;
}

int StyleIndex(const Settings& settings) {
  return settings.CounterStyle >= 1 && settings.CounterStyle <= 4 ? settings.CounterStyle - 1 : 0;
}

}  // namespace

// A plain loop: find_first_of looks up every byte in its set, which showed at
// a million entry lines a list.
std::size_t NameEnd(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  return end;
}

bool IsDatelistType(std::string_view listType) { return !listType.empty() && listType.front() == 'D'; }

FieldSearch FindCounterField(std::string_view line, bool isDatelist, FieldClosing closing) {
  FieldSearch search;
  search.open = NameEnd(line);
  if (!SkipToFieldStart(line, isDatelist, closing, search.open)) return search;
  if (kOpening.find(line[search.open]) == std::string_view::npos) return search;
  search.close = FindClosing(line, search.open, closing);
  return search;
}

std::uint16_t FieldValue(std::string_view line, const FieldSearch& field) {
  std::size_t p = field.open + 1;
  while (p < line.size() && line[p] == ' ') ++p;
  std::uint32_t value = 0;
  for (; p < line.size() && IsDigit(line[p]); ++p) {
    value = (value * 10 + static_cast<std::uint32_t>(line[p] - '0')) % 65536;
  }
  return static_cast<std::uint16_t>(value);
}

std::string FormatCounterField(std::uint16_t value, const Settings& settings) {
  std::string digits = std::to_string(value);
  std::size_t width = settings.CounterLength > 0 ? static_cast<std::size_t>(settings.CounterLength) : 0;
  std::string field(1, kOpening[static_cast<std::size_t>(StyleIndex(settings))]);
  if (digits.size() < width) field.append(width - digits.size(), settings.ZeroPadd ? '0' : ' ');
  field += digits;
  field += kClosing[static_cast<std::size_t>(StyleIndex(settings))];
  return field;
}

std::size_t CounterColumn(const Settings& settings, bool isDatelist) {
  int column = isDatelist ? settings.TabulateVal2 : settings.TabulateVal1;
  return column > 0 ? static_cast<std::size_t>(column) : 0;
}

void PadToColumn(std::string& text, std::size_t column) {
  if (text.size() < column) text.append(column - text.size(), ' ');
}

}  // namespace taly
