// The console and activity log lines of finishing a run journal: the line that
// opens the finishing of an interrupted run, one line for each part applied to
// a file changed since or left pending, the closing line when work stays
// pending, and the line for a journal that cannot be used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/activity_log.h"
#include "journal/journal_recovery.h"
#include "platform/clock.h"

namespace taly {

// One message: a console line (with its line end) and an activity log line at a level.
struct RecoveryLine {
  std::string console;
  std::string log;
  RunLog::Level level = ActivityLog::kProgress;

  bool operator==(const RecoveryLine&) const = default;
};

// When a journal's run began, as the lines below name it: "02 Feb 2024 18:46:26".
std::string RunTimeText(const platform::LocalTime& when);

// The line before an interrupted run's journal is finished.
RecoveryLine FinishingLine(const std::string& runTime);

// The lines for what FinishJournal did, in its order: a level-1 log line for each
// part it applied, a warning for each file it found changed since, an error for
// each part left pending, and at the end a line when work stays pending in the
// journal at journalPath or the journal could not be updated. waitingSince, when
// not empty, is the time of the earliest run whose work has waited ever since:
// the closing line says it.
std::vector<RecoveryLine> RecoveryLines(const RecoveryReport& report, const std::string& runTime,
                                        const std::string& journalPath, const std::string& waitingSince = "");

// The line for a file that another program changed while this run worked on it
// (its changes were applied to what it held then): a level-1 log line only,
// since the BBS adds uploads to its lists at any time.
RecoveryLine ChangedDuringRunLine(const std::string& path);

// The line for a journal that ReadJournal gave as Unreadable, UnknownVersion or
// Damaged (why and error as it left them); the journal is left alone.
RecoveryLine UnusableJournalLine(JournalRead read, const std::string& journalPath, const std::string& why, int error);

}  // namespace taly
