// The counter editor and the statistics store behind the journal's editors.
#include "journal/journal_editors.h"

#include <algorithm>
#include <new>
#include <vector>

#include "counters/counter_field.h"
#include "counters/list_update.h"
#include "platform/errors.h"
#include "stats/damaged_copy.h"
#include "stats/stat_table.h"

namespace taly {

// Turns the tallies and stat updates of a journal into new file contents, working on bytes in
// memory. ApplyTallies has JobsOf split the raises into 16-bit jobs and runs them, while
// TakeWorkedOut can hand over a text stored earlier by Remember instead. ApplyUpdates loads the
// stat bytes, adds the totals and encodes the table again; a damaged file must first be copied
// through KeepCopy.
std::vector<CounterJob> JobsOf(const JournalTallies& tallies) {
  std::vector<CounterJob> jobs;
  jobs.reserve(tallies.size());
  for (const JournalTally& tally : tallies) {
    bool datelist = IsDatelistType(tally.listType);
    // A count of 0 gives no job. Each step must lie between 1 and left: 0 would loop forever, and
    // more than left would wrap the unsigned value.
    for (std::uint32_t left = tally.count; left > 0;) {
      std::uint16_t count = NextCounterStep(left);
      jobs.push_back(CounterJob{.fileName = tally.entryName, .isDatelist = datelist, .count = count});
      left -= count;
    }
  }
  return jobs;
}

void CounterListEditor::Remember(const std::string& path, const Fingerprint& from, const Fingerprint& to,
                                 SplicedText newText) {
  // A second text for the same path replaces the first.
  known_[path] = WorkedOut{.from = from, .to = to, .text = std::move(newText)};
}

bool CounterListEditor::TakeWorkedOut(const JournalList& list, SplicedText& newText) {
  auto known = known_.find(list.path);
  if (known == known_.end()) return false;
  bool fits = known->second.from == list.before && known->second.to == list.after;
  if (fits) newText = std::move(known->second.text);
  // The entry goes whether it fitted or not; on a mismatch newText is left untouched.
  known_.erase(known);
  return fits;
}

bool CounterListEditor::ApplyTallies(const JournalList& list, std::string_view bytes, std::string& newBytes,
                                     std::string& reason) {
  try {
    std::vector<JobOutcome> outcomes;
    // The outcomes are dropped here, so true does not tell what became of each single job.
    newBytes = ApplyJobs(bytes, JobsOf(list.tallies), settings_, outcomes);
    return true;
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
    return false;
  }
}

bool StatFileEditor::ApplyUpdates(const JournalStats& stats, const std::string* bytes, std::int64_t runTime,
                                  std::string& newBytes, std::string& reason) {
  try {
    StatTable table;
    if (bytes != nullptr && table.LoadStatBytes(*bytes) == kStatDamaged) {
      // Set before the copy is tried, so Damage() tells what was wrong even when the update is
      // refused.
      damage_ = table.DamageDescription();
      if (!KeepCopy(stats.path, *bytes, reason)) return false;
    }
    // A total is 16 bits wide: a count is added modulo 65536, as in steps of at most 65535.
    for (const JournalStatUpdate& update : stats.updates)
      table.AddToTotal(update.name, static_cast<std::uint16_t>(update.count), static_cast<std::uint32_t>(runTime));
    newBytes = table.EncodedBytes();
    // The table is moved only after it has been encoded; a refused update leaves the table of the
    // previous success in place.
    made_ = std::move(table);
    return true;
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
    return false;
  }
}

bool StatFileEditor::KeepCopy(const std::string& statPath, const std::string& bytes, std::string& reason) {
  std::string copy;
  DamagedCopyResult kept = KeepDamagedCopy(statPath, bytes, copy);
  if (kept == DamagedCopyResult::kNotKept) {
    copyPath_.clear();
    reason = "no copy of the damaged stat file could be kept (" + platform::LastErrorText() + ")";
    return false;
  }
  copyPath_ = copy;
  // Once true it stays true, so a later call that meets an existing copy does not hide that this
  // editor wrote one.
  copyIsNew_ = copyIsNew_ || kept == DamagedCopyResult::kWritten;
  return true;
}

}  // namespace taly
