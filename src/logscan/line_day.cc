// Reading the date behind a log line's mark.
#include "logscan/line_day.h"

namespace taly {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text holds "HH:MM" at at.
bool TimeAt(std::string_view text, std::size_t at) {
  return text.size() >= at + 5 && IsDigit(text[at]) && IsDigit(text[at + 1]) && text[at + 2] == ':' &&
         IsDigit(text[at + 3]) && IsDigit(text[at + 4]);
}

}  // namespace

std::optional<CivilDay> LineDay(std::string_view line, CivilDay today) {
  constexpr std::size_t kDayStart = 2;  // behind the mark and its blank
  if (line.size() < kDayStart + 2 || line[1] != ' ') return std::nullopt;
  int dayOfMonth = 0;
  std::size_t monthStart = 0;
  if (IsDigit(line[kDayStart]) && IsDigit(line[kDayStart + 1])) {
    dayOfMonth = (line[kDayStart] - '0') * 10 + (line[kDayStart + 1] - '0');
    monthStart = kDayStart + 3;
  } else if (line[kDayStart] == ' ' && IsDigit(line[kDayStart + 1])) {
    dayOfMonth = line[kDayStart + 1] - '0';
    monthStart = kDayStart + 3;
  } else if (IsDigit(line[kDayStart]) && line[kDayStart + 1] == ' ') {
    dayOfMonth = line[kDayStart] - '0';
    monthStart = kDayStart + 2;
  } else {
    return std::nullopt;
  }
  if (line.size() < monthStart + 4 || line[monthStart - 1] != ' ' || line[monthStart + 3] != ' ' ||
      !TimeAt(line, monthStart + 4))
    return std::nullopt;
  int month = MonthOfAbbreviation(line.substr(monthStart, 3));
  if (month == 0) return std::nullopt;
  return LatestDayNotAfter(month, dayOfMonth, today);
}

}  // namespace taly
