// Locating the downloaded files, raising their counters list by list, and
// reporting each one.
#include "driver/download_phase.h"

#include <algorithm>

#include "counters/counter_field.h"
#include "counters/counter_update.h"
#include "counters/path_origin.h"
#include "lists/text_case.h"
#include "lists/text_format.h"

namespace taly {
namespace {

void ReportNoArea(RunContext& run, const platform::PathParts& parts, const std::string& name) {
  Print(Format("  No area for \"%s%s\", skipping file!\n", parts.base.c_str(), parts.extension.c_str()));
  run.LogLine(Format("TALY No FILES.BBS for \"%s\" in Area.Dat or %s", name.c_str(), parts.Folder().c_str()),
              ActivityLog::kBeginEnd);
}

void ReportFallback(RunContext& run, int located, const std::string& name) {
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

std::vector<DayCount> DayCountsOf(const std::vector<JournalDay>& days) {
  std::vector<DayCount> counts;
  for (const JournalDay& day : days) counts.push_back(DayCount{day.day, day.count});
  return counts;
}

}  // namespace

void DownloadPhase::PrepareAll(const std::vector<NameRun>& runs, RunCommit& commit) {
  AddPendingRaises(commit.PendingLists());
  for (const NameRun& run : runs) {
    std::string name(run.name);
    DaySteps days(run.days);
    for (std::size_t left = run.count; left > 0;) {
      std::uint16_t tally = NextCounterStep(left);
      tallies_.push_back(Locate(name, tally, days.Take(tally)));
      left -= tally;
    }
  }
  for (ListUpdate& update : lists_.Lists()) ComputeListUpdate(update, run_.settings);
  for (std::size_t i = 0; i < lists_.Lists().size(); ++i) HandOver(i, commit);
}

void DownloadPhase::AddPendingRaises(const std::vector<JournalList>& pending) {
  for (std::size_t part = 0; part < pending.size(); ++part) {
    for (const JournalTally& tally : pending[part].tallies) {
      bool datelist = IsDatelistType(tally.listType);
      DaySteps days(DayCountsOf(tally.days));
      for (std::uint32_t left = tally.count; left > 0;) {
        std::uint16_t count = NextCounterStep(left);
        JournalTally step = tally;
        step.count = count;
        step.days = days.Take(count);
        CounterJob job{.fileName = tally.entryName, .isDatelist = datelist, .count = count};
        RunListUpdates::Slot slot = AddRaise(pending[part].path, job, step);
        std::vector<std::size_t>& merged = pendingParts_[slot.list];
        if (std::find(merged.begin(), merged.end(), part) == merged.end()) merged.push_back(part);
        left -= count;
      }
    }
  }
}

RunListUpdates::Slot DownloadPhase::AddRaise(const std::string& listPath, const CounterJob& job, JournalTally tally) {
  RunListUpdates::Slot slot = lists_.Add(listPath, job);
  if (slot.list == raises_.size()) {
    raises_.emplace_back();
    pendingParts_.emplace_back();
  }
  raises_[slot.list].push_back(std::move(tally));
  return slot;
}

DownloadPhase::Tally DownloadPhase::Locate(const std::string& name, std::uint16_t count,
                                          std::vector<JournalDay> days) {
  Tally tally;
  tally.name = name;
  tally.count = count;
  tally.parts = platform::SplitPath(name);
  tally.location.DownloadName = name;
  tally.location.StatName = name;
  tally.location.Extension = tally.parts.extension;
  tally.location.ListType = "A";
  // An empty name would match the continuation lines of every description.
  tally.located = name.empty() ? kNoArea : LocateFilesBbs(tally.location, areas_, maxFiles_, run_.settings);
  if (tally.located == kNoArea) return tally;
  std::string entry = tally.parts.base + tally.location.Extension;
  CounterJob job{entry, IsDatelistType(tally.location.ListType), count};
  std::string statName = keepsStatistics_ ? ToLowerAscii(tally.location.StatName) : std::string();
  bool history = run_.settings.History.has_value();
  JournalTally raise{.entryName = entry,
                     .listType = tally.location.ListType,
                     .count = count,
                     .statName = statName,
                     .historyName = history ? ToLowerAscii(tally.location.StatName) : std::string(),
                     .area = history ? tally.location.AreaName : std::string(),
                     .days = history ? std::move(days) : std::vector<JournalDay>()};
  tally.slot = AddRaise(tally.location.FilesBbsPath, job, std::move(raise));
  return tally;
}

// Only the raises that change the list go into the journal; a list that none
// changes is left as it is.
void DownloadPhase::HandOver(std::size_t index, RunCommit& commit) {
  ListUpdate& update = lists_.Lists()[index];
  if (!update.readyToCommit) return;
  JournalList list{update.listPath, update.backupPath, update.read, FingerprintOf(update.newBytes), {}};
  for (std::size_t job = 0; job < update.jobs.size(); ++job) {
    if (Counts(update.outcomes[job])) list.tallies.push_back(raises_[index][job]);
  }
  update.readyToCommit = false;
  if (!list.tallies.empty()) commit.AddList(std::move(list), std::move(update.newBytes), pendingParts_[index]);
  update.newBytes = std::string();
}

void DownloadPhase::ReportAll(const RunCommit& commit) const {
  for (const Tally& tally : tallies_) Report(tally, commit);
}

void DownloadPhase::Report(const Tally& tally, const RunCommit& commit) const {
  if (tally.located == kNoArea) return ReportNoArea(run_, tally.parts, tally.name);
  ReportFallback(run_, tally.located, tally.name);
  const FileLocation& location = tally.location;
  const JobOutcome& outcome = lists_.Outcome(tally.slot);
  std::string entry = tally.parts.base + location.Extension;
  const char* path = location.FilesBbsPath.c_str();
  unsigned count = tally.count;
  const PartReport* pending = Counts(outcome) ? commit.ListPending(lists_.Lists()[tally.slot.list].listPath) : nullptr;
  if (pending != nullptr) {
    Print(Format("  Couldn't write %s (%s), skipped until the next run!\n", path, pending->reason.c_str()));
    run_.LogLine(Format("TALY Couldn't write %s, rc=%d (%s), file %s skipped until the next run", path,
                        pending->error, pending->reason.c_str(), entry.c_str()),
                 ActivityLog::kError);
    return;
  }
  switch (outcome.result) {
    case kListNotMoved:
    case kBackupNotOpened:
    case kListNotCreated:
      Print(Format("  Couldn't open %s%s, skipped!\n", path, RelativePathNote(location.FilesBbsPath).c_str()));
      run_.LogLine(Format("TALY Couldn't open %s, file %s skipped", path, entry.c_str()), ActivityLog::kBeginEnd);
      return;
    case kFileNotListed:
      Print(Format("  %s not found in %s, skipped!\n", entry.c_str(), path));
      run_.LogLine(Format("TALY File %s not found in %s skipped", entry.c_str(), path), ActivityLog::kBeginEnd);
      return;
    case kCounterCreated:
      Print(Format("  No existing DLC for %s, created new one!\n", entry.c_str()));
      run_.LogLine(Format("TALY No existing DLC for %s in %s (created new one)", entry.c_str(), path),
                   ActivityLog::kWarning);
      return;
    default:
      Print(Format("  Incremented DLC for %s by %u to %u\n", entry.c_str(), count, unsigned{outcome.newCount}));
      run_.LogLine(Format("TALY Incremented DLC for %s by %u to %u", entry.c_str(), count, unsigned{outcome.newCount}),
                   ActivityLog::kRoutine);
  }
}

}  // namespace taly
