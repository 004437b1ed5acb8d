// Reads the totals of a version-7 stat file written by the program under test.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace taly::testing {

// Name to total of every entry, or nothing when the bytes are no whole version-7 file.
std::optional<std::map<std::string, std::uint16_t>> StatTotals(const std::string& bytes);

}  // namespace taly::testing
