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

}  // namespace taly
