// Locating the downloaded files, raising their counters list by list, and
// reporting each one.
#include "driver/download_phase.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

#include "counters/counter_field.h"
#include "counters/counter_update.h"
#include "counters/path_origin.h"
#include "journal/journal_editors.h"
#include "platform/ascii_case.h"
#include "platform/errors.h"
#include "lists/text_format.h"

namespace taly {
namespace {

// The console lines of a run of names are written in blocks of about this size.
constexpr std::size_t kConsoleBlock = 64 * 1024;

void ReportNoArea(RunContext& run, const std::string& name, std::string& console) {
  platform::PathParts parts = platform::SplitPath(name);
  console.append(Format("  No area for \"%s%s\", skipping file!\n", parts.base.c_str(), parts.extension.c_str()));
  run.LogLine(Format("TALY No FILES.BBS for \"%s\" in Area.Dat or %s", name.c_str(), parts.Folder().c_str()),
              ActivityLog::kBeginEnd);
}

// The lines of a raised counter, the most frequent ones, are put together
// without a format, once for both: "TALY Incremented DLC for <entry> by <count>
// to <new count>" in the activity log, the same behind "  " on the console.
constexpr std::size_t kLogPrefix = 5;  // "TALY "

std::string IncrementedLogLine(const std::string& entry, unsigned count, unsigned newCount) {
  std::string text = "TALY Incremented DLC for ";
  text.append(entry).append(" by ").append(std::to_string(count)).append(" to ").append(std::to_string(newCount));
  return text;
}

void ReportFallback(RunContext& run, int located, std::string_view downloadName) {
  if (located != kFoundInDownloadDir && located != kFoundInMaxFilesIdx) return;
  std::string name(downloadName);
  bool configured = run.settings.FArea || run.settings.AsciiAreaFile;
  if (located == kFoundInDownloadDir && configured) {
    run.LogLine(Format("TALY No FILES.BBS for \"%s\" in Area.Dat, used FILES.BBS in DL dir", name.c_str()),
                ActivityLog::kWarning);
  } else if (located == kFoundInDownloadDir) {
    run.LogLine(Format("TALY No area configuration for \"%s\", used FILES.BBS in DL dir", name.c_str()),
                ActivityLog::kWarning);
  } else if (located == kFoundInMaxFilesIdx && configured) {
    run.LogLine(Format("TALY No FILES.BBS for \"%s\" in Area.Dat or DL dir, used Maxfiles.Idx", name.c_str()),
                ActivityLog::kWarning);
  }
}

// Sets to to text lowered, as ToLowerAscii gives it, in the room to has.
void AssignLowered(std::string& to, std::string_view text) {
  to.assign(text);
  platform::FoldAsciiInto(to.data(), to.data(), to.size());
}

bool Counts(const JobOutcome& outcome) {
  return outcome.result == kCounterUpdated || outcome.result == kCounterCreated;
}

// Hands out the days of a run of downloads in steps, the earliest first.
class DaySteps {
 public:
  explicit DaySteps(std::vector<DayCount> days) : days_(std::move(days)) {}

  // The days of the next count downloads (none once the days are used up).
  std::vector<JournalDay> Take(std::size_t count) {
    std::vector<JournalDay> step;
    while (count > 0 && next_ < days_.size()) {
      DayCount& day = days_[next_];
      std::size_t taken = std::min(count, day.count);
      step.push_back(JournalDay{.day = day.day, .count = static_cast<std::uint32_t>(taken)});
      day.count -= taken;
      count -= taken;
      if (day.count == 0) ++next_;
    }
    return step;
  }

 private:
  std::vector<DayCount> days_;
  std::size_t next_ = 0;
};

// The raises whose outcomes count, each with the path its entry names, if any.
JournalTallies CountingRaises(const JournalTallies& raises, const std::vector<JobOutcome>& outcomes) {
  JournalTallies counting;
  counting.ReserveBytes(raises.HeldBytes());
  std::size_t job = 0;
  for (auto at = raises.begin(); at != raises.end(); ++at) {
    const JobOutcome& outcome = outcomes[job++];
    if (!Counts(outcome)) continue;
    if (outcome.entryPath.empty()) {
      counting.CopyRaise(at);
      continue;
    }
    // An entry that names its file by a path counts it there, as the
    // initialisation seeds it: one file, one statistics name, in the
    // statistics and in the history alike.
    JournalTally raise = *at;
    if (!raise.statName.empty()) raise.statName = outcome.entryPath;
    if (!raise.historyName.empty()) raise.historyName = outcome.entryPath;
    counting.push_back(raise);
  }
  return counting;
}

std::vector<DayCount> DayCountsOf(const std::vector<JournalDay>& days) {
  std::vector<DayCount> counts;
  for (const JournalDay& day : days) counts.push_back(DayCount{day.day, day.count});
  return counts;
}

}  // namespace

// The runs become tallies and go before any name is located, so that they are
// never held beside the lists' raises.
void DownloadPhase::TakeRuns(std::vector<NameRun> runs) {
  ReserveRuns(runs.size());
  for (NameRun& run : runs) TakeRun(std::move(run));
}

void DownloadPhase::TakeRun(NameRun run) {
  if (tallies_.empty()) tallies_.reserve(runsToCome_);
  DaySteps steps(std::move(run.days));
  for (std::size_t left = run.count; left > 0;) {
    std::uint16_t count = NextCounterStep(left);
    tallies_.push_back(Tally{.count = count});
    names_.Append(run.name);
    if (run_.settings.History) days_.push_back(steps.Take(count));
    left -= count;
  }
}

// The lists are read here, one after the other, and their new bytes worked
// out on a few threads beside, a few lists together and a few batches ahead;
// each list is handed over in turn as soon as its new bytes are known, so that
// its jobs and raises go before many more lists are read.
void DownloadPhase::PrepareAll(RunCommit& commit) {
  names_.ShrinkToFit();
  AddPendingRaises(commit.PendingLists());
  PrefixTexts::Reader names(names_);
  for (std::size_t i = 0; i < tallies_.size(); ++i) {
    Locate(i, names.Next(), days_.empty() ? std::vector<JournalDay>() : std::move(days_[i]));
  }
  days_ = std::vector<std::vector<JournalDay>>();
  std::size_t lists = lists_.Lists().size();
  // The batches outlive the threads, which may still work on them when an
  // exception leaves here.
  std::deque<ListsInWork> inWork;
  OrderedTasks work(std::min(lists > 0 ? lists - 1 : 0, kListWorkers));
  ListsInWork batch;
  for (std::size_t i = 0; i < lists; ++i) {
    ListUpdate& update = lists_.Lists()[i];
    std::string bytes;
    if (CounterUpdateResult read = ReadListUpdate(update, bytes); read != kCounterUpdated) {
      // A list not read is never handed over: its jobs fail at once.
      update.jobs = JobsOf(raises_[i]);
      FailListUpdate(update, read, platform::LastErrorText());
      KeepOutcomes(i);
      update.jobs = std::vector<CounterJob>();
      continue;
    }
    batch.jobs += raises_[i].size();
    batch.bytes += bytes.size();
    batch.lists.push_back(ListInWork{.list = i, .bytes = std::move(bytes), .reason = platform::LastErrorText()});
    if (batch.jobs >= kJobsABatch || batch.bytes >= kBytesABatch) {
      StartBatch(work, inWork, std::move(batch), commit);
      batch = ListsInWork();
    }
  }
  if (!batch.lists.empty()) StartBatch(work, inWork, std::move(batch), commit);
  while (!inWork.empty()) FinishOldest(work, inWork, commit);
}

// A batch waits to be started while as many are in work as there are threads
// beside, or their bytes run to kBytesInWork.
void DownloadPhase::StartBatch(OrderedTasks& work, std::deque<ListsInWork>& inWork, ListsInWork batch,
                               RunCommit& commit) {
  for (std::size_t bytes = 0;;) {
    for (const ListsInWork& started : inWork) bytes += started.bytes;
    if (inWork.empty() || (inWork.size() <= work.Workers() && bytes < kBytesInWork)) break;
    FinishOldest(work, inWork, commit);
    bytes = 0;
  }
  inWork.push_back(std::move(batch));
  ListsInWork& started = inWork.back();
  // The task touches only its own lists' updates and raises, and the settings.
  work.Add([this, &started] {
    for (ListInWork& list : started.lists) {
      ListUpdate& update = lists_.Lists()[list.list];
      update.jobs = JobsOf(raises_[list.list]);
      list.outOfMemory = !WorkOutListUpdate(update, std::move(list.bytes), run_.settings);
      if (!list.outOfMemory) update.jobs = std::vector<CounterJob>();  // spent where they were made
    }
  });
}

void DownloadPhase::FinishOldest(OrderedTasks& work, std::deque<ListsInWork>& inWork, RunCommit& commit) {
  work.FinishOldest();
  for (ListInWork& list : inWork.front().lists) {
    ListUpdate& update = lists_.Lists()[list.list];
    if (list.outOfMemory) FailListUpdate(update, kListNotCreated, std::move(list.reason));
    HandOver(list.list, commit);
    KeepOutcomes(list.list);
  }
  inWork.pop_front();
}

// The lines need of an outcome only its result and new count: a list's
// outcomes go as soon as its tallies have them.
void DownloadPhase::KeepOutcomes(std::size_t index) {
  ListUpdate& update = lists_.Lists()[index];
  const std::vector<std::uint32_t>& tallyOfJob = tallyOfJob_[index];
  for (std::size_t job = 0; job < tallyOfJob.size(); ++job) {
    if (tallyOfJob[job] == kNoTally) continue;
    Tally& tally = tallies_[tallyOfJob[job]];
    const JobOutcome& outcome = update.outcomes[job];
    tally.result = static_cast<std::int8_t>(outcome.result);
    tally.newCount = outcome.newCount;
  }
  tallyOfJob_[index] = std::vector<std::uint32_t>();
  update.outcomes = std::vector<JobOutcome>();
}

void DownloadPhase::AddPendingRaises(const std::vector<JournalList>& pending) {
  for (std::size_t part = 0; part < pending.size(); ++part) {
    for (const JournalTally& tally : pending[part].tallies) {
      DaySteps days(DayCountsOf(tally.days));
      for (std::uint32_t left = tally.count; left > 0;) {
        std::uint16_t count = NextCounterStep(left);
        JournalTally step = tally;
        step.count = count;
        step.days = days.Take(count);
        std::vector<std::size_t>& merged = pendingParts_[AddRaise(pending[part].path, step, kNoTally)];
        if (std::find(merged.begin(), merged.end(), part) == merged.end()) merged.push_back(part);
        left -= count;
      }
    }
  }
}

// The raise holds all of its job: the job is made from it when its list is
// worked out, so that only the jobs of the lists in work are held at a time.
std::size_t DownloadPhase::AddRaise(const std::string& listPath, const JournalTally& tally,
                                    std::uint32_t tallyNumber) {
  std::size_t list = lists_.ListOf(listPath);
  if (list == raises_.size()) {
    raises_.emplace_back();
    pendingParts_.emplace_back();
    tallyOfJob_.emplace_back();
  }
  raises_[list].push_back(tally);
  tallyOfJob_[list].push_back(tallyNumber);
  return list;
}

// The location and the raise are made in the phase's own, so that their
// strings keep their room from one name to the next. The names come sorted:
// a name in the folder that the area configuration placed the name before in
// is placed in the same list, as the configuration would place it again.
void DownloadPhase::Locate(std::size_t number, std::string_view name, std::vector<JournalDay> days) {
  Tally& tally = tallies_[number];
  std::uint16_t count = tally.count;
  const platform::PathLimits& limits = platform::NameLimits();
  platform::PathPartViews parts = platform::SplitPathViews(name, limits);
  FileLocation& location = location_;
  location.Extension.assign(parts.extension);
  int located = kNoArea;
  std::string_view folder = parts.Folder(name);
  if (name.empty()) {  // it would match the continuation lines of every description
    located = kNoArea;
  } else if (placedFolder_ && parts.Whole(name) && folder == *placedFolder_) {
    located = kFoundInAreaConfig;  // location holds that folder's list, type and area still
  } else {
    location.StatName.clear();  // only maxfiles.idx sets it
    location.ListType.assign("A");
    located = LocateFilesBbs(location, name, parts, areas_, maxFiles_, run_.settings, limits);
    if (located == kFoundInAreaConfig) {
      placedFolder_.emplace(folder);
    } else {
      placedFolder_.reset();
    }
  }
  tally.located = static_cast<std::int8_t>(located);
  if (located == kNoArea) return;
  JournalTally& raise = raise_;
  std::string& entry = raise.entryName;
  entry.assign(parts.base).append(location.Extension);
  tally.entrySize = static_cast<std::uint16_t>(entry.size());
  if (name.size() >= entry.size() && name.substr(name.size() - entry.size()) == entry) {
    tally.entryAt = kEntryEndsName;
  } else {
    tally.entryAt = static_cast<std::uint32_t>(entryNames_.size());
    entryNames_.append(entry);
  }
  tally.listSpelling = SpellingNumber(location.FilesBbsPath);
  bool history = run_.settings.History.has_value();
  std::string_view statName = located == kFoundInMaxFilesIdx ? std::string_view(location.StatName) : name;
  raise.listType.assign(location.ListType);
  raise.count = count;
  raise.statName.clear();
  raise.historyName.clear();
  raise.area.clear();
  if (keepsStatistics_) AssignLowered(raise.statName, statName);
  if (history) {
    AssignLowered(raise.historyName, statName);
    raise.area.assign(location.AreaName);
  }
  raise.days = history ? std::move(days) : std::vector<JournalDay>();
  std::size_t list = AddRaise(location.FilesBbsPath, raise, static_cast<std::uint32_t>(number));
  if (listOfSpelling_.size() <= tally.listSpelling) listOfSpelling_.resize(tally.listSpelling + 1);
  listOfSpelling_[tally.listSpelling] = static_cast<std::uint32_t>(list);
}

std::string DownloadPhase::EntryOf(const Tally& tally, std::string_view name) const {
  if (tally.entryAt != kEntryEndsName) return entryNames_.substr(tally.entryAt, tally.entrySize);
  return std::string(name.substr(name.size() - tally.entrySize));
}

// The names come sorted, in runs of one list: the last spelling is looked at first.
std::uint32_t DownloadPhase::SpellingNumber(const std::string& listPath) {
  if (!spellings_.empty() && spellings_[lastSpelling_] == listPath) return lastSpelling_;
  auto [known, fresh] = spellingNumber_.emplace(listPath, static_cast<std::uint32_t>(spellings_.size()));
  if (fresh) spellings_.push_back(listPath);
  lastSpelling_ = known->second;
  return known->second;
}

// Only the raises that change the list go into the journal; a list that none
// changes is left as it is.
void DownloadPhase::HandOver(std::size_t index, RunCommit& commit) {
  ListUpdate& update = lists_.Lists()[index];
  if (!update.readyToCommit) return;
  JournalList list{update.listPath, update.backupPath, update.read, update.made, {},
                   std::move(update.proof)};
  // Mostly every raise counts as it stands: the raises then go as they are.
  bool asTheyStand = std::all_of(update.outcomes.begin(), update.outcomes.end(), [](const JobOutcome& outcome) {
    return Counts(outcome) && outcome.entryPath.empty();
  });
  list.tallies = asTheyStand ? std::move(raises_[index]) : CountingRaises(raises_[index], update.outcomes);
  list.tallies.ShrinkToFit();
  // The jobs and their raises are spent: only the outcomes are reported.
  std::exchange(raises_[index], JournalTallies());  // its bytes go with the old value
  update.jobs = std::vector<CounterJob>();
  update.readyToCommit = false;
  if (!list.tallies.empty()) commit.AddList(std::move(list), std::move(update.newText), pendingParts_[index]);
  update.newText = SplicedText();
}

// The console lines go out in blocks; nothing else is written to the console
// while they are put together.
void DownloadPhase::ReportAll(const RunCommit& commit) const {
  std::string console;
  std::vector<bool> listReported(lists_.Lists().size(), false);
  std::vector<std::optional<const PartReport*>> pendingOf(lists_.Lists().size());
  PrefixTexts::Reader names(names_);
  for (const Tally& tally : tallies_) {
    Report(tally, names.Next(), commit, console, listReported, pendingOf);
    if (console.size() >= kConsoleBlock) {
      Print(console);
      console.clear();
    }
  }
  if (!console.empty()) Print(console);
}

void DownloadPhase::Report(const Tally& tally, std::string_view name, const RunCommit& commit,
                           std::string& console, std::vector<bool>& listReported,
                           std::vector<std::optional<const PartReport*>>& pendingOf) const {
  if (tally.located == kNoArea) return ReportNoArea(run_, std::string(name), console);
  ReportFallback(run_, tally.located, name);
  const JobOutcome outcome{.result = static_cast<CounterUpdateResult>(tally.result), .newCount = tally.newCount,
                           .entryPath = std::string()};
  const std::string entry = EntryOf(tally, name);
  const std::string& listPath = spellings_[tally.listSpelling];
  const char* path = listPath.c_str();
  unsigned count = tally.count;
  const std::uint32_t list = listOfSpelling_[tally.listSpelling];
  const ListUpdate& update = lists_.Lists()[list];
  const PartReport* pending = nullptr;
  if (Counts(outcome)) {
    std::optional<const PartReport*>& known = pendingOf[list];
    if (!known) known = commit.ListPending(update.listPath);
    pending = *known;
  }
  bool firstOfList = !listReported[list];
  if (pending != nullptr) {
    run_.trouble.skippedList = true;
    run_.trouble.leftPending = true;
    listReported[list] = true;
    if (firstOfList) {
      console.append(Format("  Couldn't write %s (%s), skipped until the next run!\n", path,
                            HostAndReason(listPath, pending->reason).c_str()));
    }
    run_.LogLine(Format("TALY Couldn't write %s, rc=%d (%s), file %s skipped until the next run", path,
                        pending->error, pending->reason.c_str(), entry.c_str()),
                 ActivityLog::kError);
    return;
  }
  switch (outcome.result) {
    case kListNotMoved:
    case kBackupNotOpened:
    case kListNotCreated:
      run_.trouble.skippedList = true;
      listReported[list] = true;
      if (firstOfList) {
        console.append(Format("  Couldn't open %s%s, skipped!\n", path, RelativePathNote(listPath).c_str()) +
                       FailedFileLine(listPath, update.failureReason));
      }
      run_.LogLine(Format("TALY Couldn't open %s, file %s skipped", path, entry.c_str()), ActivityLog::kBeginEnd);
      return;
    case kFileNotListed:
      console.append(Format("  %s not found in %s, skipped!\n", entry.c_str(), path));
      run_.LogLine(Format("TALY File %s not found in %s skipped", entry.c_str(), path), ActivityLog::kBeginEnd);
      return;
    case kCounterCreated:
      console.append(Format("  No existing DLC for %s, created new one!\n", entry.c_str()));
      run_.LogLine(Format("TALY No existing DLC for %s in %s (created new one)", entry.c_str(), path),
                   ActivityLog::kWarning);
      return;
    default: {
      std::string line = IncrementedLogLine(entry, count, unsigned{outcome.newCount});
      console.append("  ").append(line, kLogPrefix).append("\n");
      run_.LogLine(line, ActivityLog::kRoutine);
    }
  }
}

}  // namespace taly
