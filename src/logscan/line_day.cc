// Reading the date behind a log line's mark.
#include "logscan/line_day.h"

namespace taly {
namespace {

// Reads a log line's date in two steps: DateTextOf checks the layout by position and cuts out day
// and month, then LineDay turns that text into a day. The first step doesn't check the month's
// name, so an unknown one passes there and yields nothing in the second.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text holds "HH:MM" at at.
bool TimeAt(std::string_view text, std::size_t at) {
  return text.size() >= at + 5 && IsDigit(text[at]) && IsDigit(text[at + 1]) && text[at + 2] == ':' &&
         IsDigit(text[at + 3]) && IsDigit(text[at + 4]);
}

}  // namespace

std::string_view DateTextOf(std::string_view line) {
  constexpr std::size_t kDayStart = 2;  // behind the mark and its blank
  if (line.size() < kDayStart + 2 || line[1] != ' ') return {};
  std::size_t monthStart = 0;
  if ((IsDigit(line[kDayStart]) || line[kDayStart] == ' ') && IsDigit(line[kDayStart + 1])) {
    monthStart = kDayStart + 3;
  } else if (IsDigit(line[kDayStart]) && line[kDayStart + 1] == ' ') {
    monthStart = kDayStart + 2;
  } else {
    return {};
  }
  if (line.size() < monthStart + 4 || line[monthStart - 1] != ' ' || line[monthStart + 3] != ' ' ||
      !TimeAt(line, monthStart + 4))
    return {};
  // For "= 21 Dec 20:03" monthStart is 5, so seven characters from index 1 give " 21 Dec".
  return line.substr(1, monthStart + 2);
}

std::optional<CivilDay> LineDay(std::string_view line, CivilDay today) {
  std::string_view date = DateTextOf(line);
  if (date.empty()) return std::nullopt;
  std::size_t monthStart = date.size() - 3;
  int dayOfMonth = 0;
  // Stops before the blank ahead of the month and skips a padding blank, so "  2 Feb" and " 2 Feb"
  // both give 2.
  for (std::size_t i = 1; i + 1 < monthStart; ++i) {
    if (IsDigit(date[i])) dayOfMonth = dayOfMonth * 10 + (date[i] - '0');
  }
  int month = MonthOfAbbreviation(date.substr(monthStart, 3));
  if (month == 0) return std::nullopt;
  return LatestDayNotAfter(month, dayOfMonth, today);
}

}  // namespace taly
