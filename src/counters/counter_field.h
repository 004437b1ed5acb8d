// The counter field of a FILES.BBS entry line: finding it behind the name (and the
// flag word and Datelist words), reading its value, writing it in the configured
// style, width and padding, and the column where a new field starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"

namespace taly {

// Which closing bracket ends a field.
enum class FieldClosing {
  Matching,  // only the one that belongs to the opening bracket
  Any,       // the first closing bracket of any of the four kinds
};

// Where the search for a counter field ended.
struct FieldSearch {
  // With a field: its opening bracket. Without: where the search stopped (the end
  // of the line, a character that opens no field, or an invalid opening bracket).
  std::size_t open = 0;
  std::optional<std::size_t> close;  // the closing bracket, when there is a field

  // Whether a valid field was found.
  bool Found() const { return close.has_value(); }
};

// The end of an entry's name: the position of the line's first blank or tab, or its end.
std::size_t NameEnd(std::string_view line);

// Whether a list type marks a Datelist area (it begins with "D").
bool IsDatelistType(std::string_view listType);

// Looks for the counter field after the name, past blanks and tabs, an optional
// flag word beginning with "/" and, in Datelist lists, two more words (a field
// standing in place of one of them is taken as the field).
FieldSearch FindCounterField(std::string_view line, bool isDatelist, FieldClosing closing);

// The value of a found field: the digits after the opening bracket and any blanks,
// up to the first other character, taken modulo 65536 however many there are.
std::uint16_t FieldValue(std::string_view line, const FieldSearch& field);

// The field for a value: the brackets of CounterStyle around the number,
// right-aligned in CounterLength with zeros (ZeroPadd) or blanks; never cut.
std::string FormatCounterField(std::uint16_t value, const Settings& settings);

// The column (from 0) where an inserted field starts: the first Tabulate value, the
// second in Datelist lists.
std::size_t CounterColumn(const Settings& settings, bool isDatelist);

// Appends blanks until text is column characters long.
void PadToColumn(std::string& text, std::size_t column);

}  // namespace taly
