// The day a log line was written, from the date that BBS and mailer logs put
// behind their one-character mark ("= 21 Dec 20:03:10 MAX  DL-Z ...",
// "+ 21 Dec 21:10:40 [1234] sent: ...").
#pragma once

#include <optional>
#include <string_view>

#include "lists/civil_day.h"

namespace taly {

// The day of a line that begins with a mark, a blank, the day of the month
// (one or two digits, or a blank and one), a blank, an English month
// abbreviation, a blank and a time HH:MM; the year is the latest in which that
// day is not after today. Nothing for any other line.
std::optional<CivilDay> LineDay(std::string_view line, CivilDay today);

// The part of such a line that decides its day: the day of the month and the
// month as they stand between the mark and the time (" 21 Dec", "  1 Dec",
// " 1 Dec"); empty for a line that LineDay gives nothing for but a month name
// it does not know. Lines with equal date texts have equal days.
std::string_view DateTextOf(std::string_view line);

}  // namespace taly
