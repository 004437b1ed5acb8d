// The statistics store's additions as the tests make them: dated by the clock,
// which the test builds can set.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "stats/stat_table.h"

namespace taly {

// Adds count to the file's total in table, dated now (StatTable::AddToTotal).
inline void AddDownloadsNow(StatTable& table, std::string_view name, std::uint16_t count) {
  table.AddToTotal(name, count, static_cast<std::uint32_t>(platform::Now()));
}

}  // namespace taly
