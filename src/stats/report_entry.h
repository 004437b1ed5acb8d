// ReportEntry: one row of the Top Files report as values (the file's name, its
// downloads, date and size), which each output formats where it writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lists/civil_day.h"
#include "platform/clock.h"

namespace taly {

// One file of the report; a date or size that was not looked up, or whose file
// is missing, is absent.
struct ReportEntry {
  std::string displayName;                  // without drive and directory, upper-cased
  std::uint32_t downloads = 0;              // the stat file's total
  std::optional<platform::LocalTime> date;  // the file's last access, local time
  std::optional<std::uint64_t> size;        // in bytes
  // Known from the download history (empty or absent without one):
  std::string statName{};                   // the file as the history and the statistics name it
  std::string area{};                       // the area of its latest download
  std::string description{};                // the description of its entry in its list
  std::optional<CivilDay> lastDownload{};   // the day of its latest download
  std::vector<std::uint32_t> trend{};       // its downloads on each of the last 30 days, oldest first
};

// What the rows of a report add up to: the downloads of its period, the
// number of files downloaded in it, and the first day it counted (absent when
// the statistics file, which keeps no days, is the report's source).
struct ReportSummary {
  std::uint64_t downloads = 0;
  std::size_t files = 0;
  std::optional<CivilDay> firstDay;
};

}  // namespace taly
