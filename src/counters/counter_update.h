// CounterUpdate: raises the download counter of one file in one FILES.BBS list,
// rewriting the list through a complete new copy and keeping the old one as .bak.
#pragma once

#include <cstdint>
#include <string>

#include "config/settings.h"

namespace taly {

enum CounterUpdateResult : int {
  kCounterUpdated = 0,
  kListNotMoved = 1,     // no list to update (or it cannot be backed up)
  kBackupNotOpened = 2,  // the list cannot be opened for reading
  kListNotCreated = 3,   // the new list cannot be created or written; the list is untouched
  kFileNotListed = 4,
  kCounterCreated = 5,
};

// Raises the counter of every entry of the list that matches fileName (lower
// case, with extension, no directory) by count; newCount is set with result 0.
int CounterUpdate(const std::string& listPath, const std::string& fileName, const std::string& listType,
                  std::uint16_t& newCount, std::uint16_t count, const Settings& settings);

// Replaces every byte 0xFF (the hard space) by a blank.
void HardSpaceToBlank(std::string& text);

}  // namespace taly
