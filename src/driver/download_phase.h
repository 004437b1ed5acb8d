// The FILES.BBS phase of the counting run: each run of equal names on the
// prepared download list is located and becomes a raise of its list's counter,
// behind the raises that an earlier run left pending for that list. Every
// list's new bytes are worked out in one pass with all its raises and handed
// to the run's journal (driver/run_commit.h), which rewrites each list once;
// then the lines come, in the order of the names, as each list fared.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "areas/area_database.h"
#include "areas/file_location.h"
#include "areas/maxfiles_index.h"
#include "counters/list_update.h"
#include "driver/ordered_tasks.h"
#include "driver/run_commit.h"
#include "driver/run_context.h"
#include "lists/name_runs.h"
#include "lists/prefix_texts.h"
#include "platform/path_parts.h"

namespace taly {

class DownloadPhase {
 public:
  // maxFiles is null without MaxFilesIdx; keepsStatistics tells that the raises bring totals.
  DownloadPhase(RunContext& run, const AreaDatabase& areas, const MaxFilesIndex* maxFiles, bool keepsStatistics)
      : run_(run), areas_(areas), maxFiles_(maxFiles), keepsStatistics_(keepsStatistics) {}

  // Takes every run of adjacent equal names, in list order: their names are
  // copied (each held against the one before), so that what the runs point to
  // may go once this returns.
  void TakeRuns(std::vector<NameRun> runs);
  // Takes one run, behind the runs taken before; its name is copied.
  void TakeRun(NameRun run);
  // Says how many runs will come: room for their tallies is made as the first
  // one comes (the runs may be sorted in between, and room taken earlier would
  // stand beside the sort's own).
  void ReserveRuns(std::size_t runs) { runsToCome_ = runs; }
  // Locates the names of the runs taken, works out every list's new bytes and
  // hands each list that changes to the commit.
  void PrepareAll(RunCommit& commit);
  // Writes the lines of every run of names, in list order, once the commit applied its journal.
  void ReportAll(const RunCommit& commit) const;

 private:
  // One run of equal names (or one step of a run longer than a tally holds):
  // what its lines need, and no more, since a run may tally a million names.
  struct Tally {
    std::uint32_t entryAt = 0;       // the entry's name in entryNames_, or kEntryEndsName, with a list located
    std::uint32_t listSpelling = 0;  // of the list as this name located it, in spellings_
    std::uint16_t entrySize = 0;     // a name's parts are cut to the name limits (255 a part)
    std::uint16_t count = 0;
    std::uint16_t newCount = 0;      // of its job's outcome, kept from it once its list is worked out
    std::int8_t located = 0;
    std::int8_t result = 0;          // CounterUpdateResult of the outcome
  };
  // The entry name of most tallies is the end of their name, which names_ holds.
  static constexpr std::uint32_t kEntryEndsName = 0xFFFFFFFF;

  // Adds the raises still pending for lists first, each list's before this run's.
  void AddPendingRaises(const std::vector<JournalList>& pending);
  // Adds a raise to the list at listPath and gives that list's index; its job
  // is made from the raise when the list is worked out. tallyNumber is the
  // raise's tally in tallies_, or kNoTally for a raise left pending.
  std::size_t AddRaise(const std::string& listPath, const JournalTally& tally, std::uint32_t tallyNumber);
  // Locates name, the name of the tally of that number in tallies_, downloaded
  // its count times (on those days, when known), and adds it to its list's jobs.
  void Locate(std::size_t number, std::string_view name, std::vector<JournalDay> days);
  // A list read whose new bytes are being worked out.
  struct ListInWork {
    std::size_t list = 0;      // its index
    std::string bytes;         // read, until its task takes them
    std::string reason;        // the last error as it was read, should memory run out
    bool outOfMemory = false;  // set by its task
  };
  // Lists read one after the other, whose new bytes one task works out.
  struct ListsInWork {
    std::vector<ListInWork> lists;
    std::size_t jobs = 0;   // of the lists
    std::size_t bytes = 0;  // read
  };
  // The most threads that work out lists beside the one that reads them; the
  // jobs or bytes that make a batch for one of them; the bytes read that may
  // wait in batches (unless a single batch is larger).
  static constexpr std::size_t kListWorkers = 3;
  static constexpr std::size_t kJobsABatch = 256;
  static constexpr std::size_t kBytesABatch = 256 * 1024;
  static constexpr std::size_t kBytesInWork = 32 * 1024 * 1024;

  // Starts the work on a batch of lists read, once there is room for it.
  void StartBatch(OrderedTasks& work, std::deque<ListsInWork>& inWork, ListsInWork batch, RunCommit& commit);
  // Waits for the oldest batch of lists in work and hands its lists over.
  void FinishOldest(OrderedTasks& work, std::deque<ListsInWork>& inWork, RunCommit& commit);
  // Copies the outcomes of the list of that index into its tallies and releases them.
  void KeepOutcomes(std::size_t index);
  // The number of a list spelling in spellings_, a new one taken in.
  std::uint32_t SpellingNumber(const std::string& listPath);
  // Hands the list of that index to the commit with the raises that change it,
  // when it was read; the pending parts merged in it then go with it.
  void HandOver(std::size_t index, RunCommit& commit);
  // The entry name of a tally with a list located, whose name is name.
  std::string EntryOf(const Tally& tally, std::string_view name) const;
  // Writes the lines of a tally, its console line onto console.
  // listReported marks the lists whose failure has its console line already:
  // one line a list, however many of its raises it stopped. pendingOf holds,
  // for each list asked about, the commit's ListPending answer.
  void Report(const Tally& tally, std::string_view name, const RunCommit& commit, std::string& console,
              std::vector<bool>& listReported, std::vector<std::optional<const PartReport*>>& pendingOf) const;

  RunContext& run_;
  const AreaDatabase& areas_;
  const MaxFilesIndex* maxFiles_;
  bool keepsStatistics_;
  RunListUpdates lists_;
  std::vector<JournalTallies> raises_;                  // of each list, one a job
  std::vector<std::vector<std::size_t>> pendingParts_;  // of each list, the pending list parts merged in it
  std::vector<Tally> tallies_;
  std::size_t runsToCome_ = 0;  // the tallies_ to make room for at the first run
  PrefixTexts names_;  // the name of each tally, in their order
  std::vector<std::vector<JournalDay>> days_;  // of each tally, for the history, until its name is located
  static constexpr std::uint32_t kNoTally = 0xFFFFFFFF;
  std::vector<std::vector<std::uint32_t>> tallyOfJob_;  // of each list, the tally of each job (or kNoTally)
  std::string entryNames_;  // the entry names of the tallies that do not end their names, one behind the other
  std::vector<std::string> spellings_;  // the list paths as the names located them, each once
  std::vector<std::uint32_t> listOfSpelling_;  // the slot among the lists' jobs of each of spellings_
  std::unordered_map<std::string, std::uint32_t> spellingNumber_;
  std::uint32_t lastSpelling_ = 0;  // the number SpellingNumber gave last
  FileLocation location_;  // of the name Locate works on
  std::optional<std::string> placedFolder_;  // the folder of the name before, when the area configuration placed it
  JournalTally raise_;     // of the name Locate works on
};

}  // namespace taly
