// ScanLog: reads one BBS or mailer log from where its position file says the last
// run stopped, appends the name of every sent file to the download list, and
// collects the upload lines and the new position for the caller to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "lists/civil_day.h"
#include "lists/sent_days.h"
#include "lists/run_log.h"
#include "lists/string_list.h"
#include "platform/files.h"
#include "platform/path_parts.h"

namespace taly {

// What one scan leaves to be written once the run is past its last fatal check.
struct PendingWrites {
  struct Position {
    std::string path;  // the position file (.tly) beside the log
    std::uint32_t offset = 0;
    std::string line;  // the remembered line, at most 511 bytes
  };
  std::vector<Position> positions;
  std::string uploadLines;  // lines for the upload log, each ended by "\n"
};

struct ScanContext {
  const Settings& settings;
  const RunFlags& flags;
  RunLog* log = nullptr;  // null when no activity log is written
  platform::PathLimits limits = platform::NameLimits();
  // Where the day of each appended name is noted (null: days are not kept): the
  // line's own date where it has one, else today.
  SentDays* days = nullptr;
  CivilDay today = 0;
  // When set, called with the download list and days whenever the list holds
  // batchSize names, to take them off it as the scan goes on; the scan's list
  // must then start empty, and a log that cannot be read to its end leaves what
  // was taken for the caller to drop.
  std::function<void(StringList&, SentDays*)> takeBatch = nullptr;
  std::size_t batchSize = 4096;
};

// How a scan of one log ended.
enum class ScanLogResult {
  Scanned,             // the log was read from its remembered position to its end
  LogUnopenable,       // the log cannot be opened, sized or read to its end; nothing appended
  PositionUnreadable,  // the position file exists but cannot be read; log skipped
  PositionUnwritable,  // the position file cannot be written (the last error says why); log skipped
};

// A scan's result and, for a scanned log, the number of names appended whose
// extension is not ".tic" (0 for every other result). The count is a full int,
// not 16 bits: a busy log must never wrap to a count that reads as something else.
struct ScanLogOutcome {
  ScanLogResult result = ScanLogResult::Scanned;
  int count = 0;
  bool operator==(const ScanLogOutcome&) const = default;
};

// Scans one log. The new position and the upload lines are added to pending;
// nothing is written to disk. A log whose position file could not be written
// afterwards is not read at all: its downloads wait for a run that can remember
// them, instead of being counted again by every run.
ScanLogOutcome ScanLog(const std::string& logPath, StringList& downloads, const ScanContext& context,
                      PendingWrites& pending);

// How a scan reads its log. Tests vary it to show that every way of reading gives
// the same outcome.
struct ScanTuning {
  // Bytes read from the log at a time. Blocks that stay in the processor's cache
  // are both copied and searched faster: on the x86-64 Linux host where this was
  // measured, reads of 128 KiB and more cost about five times as much per byte.
  std::size_t blockSize = std::size_t{64} << 10;
  bool lineByLine = false;  // every line goes through the rules, not only those a block search finds
};

// ScanLog, reading the log as tuning says.
ScanLogOutcome ScanLog(const std::string& logPath, StringList& downloads, const ScanContext& context,
                      PendingWrites& pending, const ScanTuning& tuning);

// The position file of a log: its path with the extension replaced by ".tly".
std::string PositionFileName(const std::string& logPath);


}  // namespace taly
