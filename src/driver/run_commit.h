// The counting run's changes made through its run journal (journal/run_journal.h):
// the journal of an interrupted run finished before anything is read, the work
// it leaves pending carried into this run's journal, this run's journal written
// once the run knows every change, and then applied with the same engine; the
// lines of all of it, and the removal of the temporary files of killed runs.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "journal/journal_disk.h"
#include "journal/journal_editors.h"
#include "journal/journal_recovery.h"
#include "driver/recovery_messages.h"
#include "driver/run_context.h"
#include "journal/run_journal.h"
#include "counters/initdlc.h"
#include "lists/civil_day.h"
#include "logscan/scan_log.h"

namespace taly {

class RunCommit {
 public:
  explicit RunCommit(RunContext& run);

  // Removes the leftovers beside the journal and finishes the journal of an
  // interrupted run, when there is one, with its lines; what it leaves pending
  // is carried into this run. False when the journal cannot be used: it is left
  // alone, the lines are written and the activity log is closed with endMessage.
  bool FinishInterruptedRun(const std::string& endMessage);
  // False when pending work waits for a stat file, an upload log or a history
  // that the control file no longer names: the run must end (lines written, the log
  // closed with endMessage), since this run's totals or lines have nowhere to go.
  bool PendingWorkFits(const std::string& endMessage);
  // Whether the position file still waits for an earlier run's bytes; its log
  // must not be scanned before they are written.
  bool PositionPending(const std::string& positionPath) const;
  // The lists still waiting for an earlier run's raises.
  const std::vector<JournalList>& PendingLists() const { return carried_.lists; }

  // Adds a list that this run rewrites: its new text (its base the bytes as read), and
  // the raises that change it, the raises of the pending list parts merged
  // (indexes into PendingLists) first. Every pending list part that no list
  // added takes in stays in the journal as it stands.
  void AddList(JournalList list, SplicedText newText, const std::vector<std::size_t>& merged);
  // Writes the run's journal (the work carried, the scan's positions and upload
  // lines, the lists added) and applies it: the lists, the statistics with the
  // totals of the lists done, the history with their days, the positions and
  // upload lines. False, with the
  // lines written, when the journal cannot be written: then nothing changed.
  bool Apply(const PendingWrites& scan);

  // How the list added with that path fared: null when it was replaced, else
  // the report of its part, which stays pending.
  const PartReport* ListPending(const std::string& listPath) const;
  // The table of the stat file as this run's journal writes it (with this run's
  // totals), or null when the journal wrote none.
  const StatTable* StatTableWritten() const { return statEditor_.TableMade(); }
  // The statistics lines of the end of the run: "Writing statistics...", the
  // copy kept of a damaged file, and the totals that stay pending.
  void ReportStatistics();
  // The lines of the parts of this run that stay pending or met files changed
  // since, and, when work stays pending, the closing line that says so.
  void ReportPending();

  // Records an initialisation run's seeded counters in the download history,
  // through the journal (behind what an interrupted run left pending), dated
  // today: of each file only what its counter holds beyond the history's total
  // for it, so that a file is seeded once however often it is initialised.
  // False, with the lines written, when the journal cannot be written.
  bool RecordSeeds(const std::vector<AreaSeed>& seeds, CivilDay today);

  // Removes the leftovers of killed runs beside the file, once a directory.
  void RemoveLeftoversBeside(const std::string& path);

  // Marks an initialisation run at work (a small file beside the control file),
  // so that, should it be killed, later counting runs look for its temporary
  // files in the list directories they touch. False when the mark cannot be made.
  bool MarkInitialisationAtWork();
  // Removes the mark once the initialisation run has ended: it left nothing behind.
  void ClearInitialisationMark();

 private:
  RunJournal BuildJournal(const PendingWrites& scan);
  std::vector<JournalPosition> ChangedPositions(const PendingWrites& scan);
  std::optional<JournalUpload> Upload(const PendingWrites& scan);
  std::optional<JournalStats> Stats(const std::vector<JournalList>& lists);
  std::optional<JournalHistory> History(const std::vector<JournalList>& lists);
  std::map<std::string, std::uint64_t> HistoryTotals(const JournalHistory& history);
  void RemoveLeftoversOf(const RunJournal& journal);
  void RemoveLeftoversBesideStatsAndPositions(const RunJournal& journal);
  void Show(const RecoveryLine& line);

  RunContext& run_;
  std::string journalPath_;
  std::time_t runTime_;
  std::int64_t waitingSince_ = 0;      // of the journal this run wrote: see RunJournal::waitingSince
  PlatformJournalDisk disk_;
  CounterListEditor listEditor_;
  StatFileEditor statEditor_;
  RunJournal carried_;                 // what the interrupted run left pending
  std::vector<bool> merged_;           // of each pending list part: taken into a list of this run
  std::vector<JournalList> lists_;     // the lists this run rewrites
  std::set<std::string> cleaned_;      // the files whose leftovers are gone
  bool applied_ = false;
  RecoveryReport report_;              // of this run's journal, once applied
  std::unordered_map<std::string, std::size_t> listPartOf_;  // the first list part of each path in report_
};

}  // namespace taly
