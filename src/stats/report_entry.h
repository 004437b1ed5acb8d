// ReportEntry: one row of the Top Files report as values (the file's name, its
// downloads, date and size), which each output formats where it writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace taly {

// One file of the report; a date or size that was not looked up, or whose file
// is missing, is absent.
struct ReportEntry {
  std::string displayName;                  // without drive and directory, upper-cased
  std::uint32_t downloads = 0;              // the stat file's total
  std::optional<platform::LocalTime> date;  // the file's last access, local time
  std::optional<std::uint64_t> size;        // in bytes
};

}  // namespace taly
