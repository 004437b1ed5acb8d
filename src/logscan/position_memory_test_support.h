// A position file written on its own, as the scanner's tests, benchmark and fuzz
// target write one; the program writes position files only through the run
// journal.
#pragma once

#include <string>

#include "logscan/position_memory.h"
#include "platform/replacement_file.h"

namespace taly {

// Replaces the position file through a complete temporary file; false when it
// could not be written (the old file, if any, is then left as it was).
inline bool WritePositionFile(const std::string& path, const LogPosition& position) {
  platform::ReplacementFile file;
  return file.Begin(path) && file.Write(EncodePositionFile(position)) && file.Commit();
}

}  // namespace taly
