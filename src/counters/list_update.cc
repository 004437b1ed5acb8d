// All of a run's jobs for one list applied in one pass, and the lists of a run
// grouped by the file they name.
#include "counters/list_update.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "counters/entry_pass.h"
#include "counters/list_entry.h"
#include "counters/list_text.h"
#include "lists/line_proof.h"
#include "lists/text_case.h"
#include "lists/wild_match.h"
#include "platform/errors.h"
#include "platform/replacement_file.h"

namespace taly {
namespace {

// A filter of names by a key that ASCII case leaves alone (the name's length
// and its first and last eight bytes, bit 5 of each byte set): a name whose key
// is no added name's is none of them in any case. One bit a key's slot, 64 or
// more slots a name.
class CaselessNameFilter {
 public:
  explicit CaselessNameFilter(std::size_t names) {
    while (bits_ < 20 && (std::size_t{1} << bits_) < 64 * names) ++bits_;
    slots_.assign((std::size_t{1} << bits_) / 64, 0);
  }
  void Add(std::string_view name) {
    std::uint64_t slot = SlotOf(name);
    slots_[slot / 64] |= std::uint64_t{1} << (slot % 64);
  }
  bool MayHold(std::string_view name) const {
    std::uint64_t slot = SlotOf(name);
    return (slots_[slot / 64] >> (slot % 64) & 1) != 0;
  }

 private:
  std::uint64_t SlotOf(std::string_view name) const {
    constexpr std::uint64_t kCaseBits = 0x2020202020202020ull;
    std::uint64_t first = 0, last = 0;
    std::size_t n = std::min<std::size_t>(name.size(), sizeof first);
    if (n == sizeof first) {  // the usual case, in two loads of a fixed size
      std::memcpy(&first, name.data(), sizeof first);
      std::memcpy(&last, name.data() + name.size() - sizeof last, sizeof last);
    } else if (n > 0) {
      std::memcpy(&first, name.data(), n);
      std::memcpy(&last, name.data() + name.size() - n, n);
    }
    std::uint64_t key = ((first | kCaseBits) * 0x9e3779b97f4a7c15ull) ^
                        (((last | kCaseBits) + name.size()) * 0xc2b2ae3d27d4eb4full);
    return key >> (64 - bits_);
  }

  int bits_ = 6;
  std::vector<std::uint64_t> slots_;
};

// The jobs of one list by file name. An entry without a wildcard fits only the
// jobs of that very name, so a big list with many downloads costs one binary
// search of the jobs by name a line (most lines only a look at a filter); an
// entry with one is tried against every job, in run order. The jobs mostly come
// sorted by name already; then the order is not made again.
class JobIndex {
 public:
  explicit JobIndex(const std::vector<CounterJob>& jobs) : jobs_(jobs), filter_(jobs.size()), byName_(jobs.size()) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      byName_[i] = i;
      filter_.Add(jobs[i].fileName);
    }
    auto byFileName = [&](std::size_t a, std::size_t b) { return jobs_[a].fileName < jobs_[b].fileName; };
    if (!std::is_sorted(byName_.begin(), byName_.end(), byFileName)) {
      std::stable_sort(byName_.begin(), byName_.end(), byFileName);
    }
  }

  // Whether any job fits the entry line with those bytes; name is then its
  // match name. A line with a plain name that the filter does not hold is
  // passed over before that name is lowered.
  bool AnyFits(std::string_view content, std::string& name) const {
    std::string_view written;
    if (PlainWrittenName(content, written) && !filter_.MayHold(written)) return false;
    name = EntryMatchName(content);
    return AnyFits(name);
  }

  // Whether any job fits the entry name.
  bool AnyFits(const std::string& name) const {
    if (!HasWildcard(name)) {
      auto [first, last] = JobsNamed(name);
      return first != last;
    }
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const CounterJob& job) { return WildMatch(name, job.fileName); });
  }

  // Calls visit(i) for every job i that the entry name fits, in run order.
  template <typename Visit>
  void ForEachMatch(const std::string& name, Visit&& visit) const {
    if (!HasWildcard(name)) {
      auto [first, last] = JobsNamed(name);
      for (auto at = first; at != last; ++at) visit(*at);
      return;
    }
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
      if (WildMatch(name, jobs_[i].fileName)) visit(i);
    }
  }

 private:
  using Position = std::vector<std::size_t>::const_iterator;

  // The jobs of exactly that name, in run order. A list sorted by name asks
  // for the names of the jobs in their order, each twice: where the last
  // answer starts and ends is looked at before the jobs are searched.
  std::pair<Position, Position> JobsNamed(const std::string& name) const {
    auto first = byName_.end();
    for (std::size_t at : {lastFirst_, lastEnd_}) {
      if (at < byName_.size() && jobs_[byName_[at]].fileName == name &&
          (at == 0 || jobs_[byName_[at - 1]].fileName < name)) {
        first = byName_.begin() + static_cast<std::ptrdiff_t>(at);
        break;
      }
    }
    if (first == byName_.end()) {
      first = std::lower_bound(byName_.begin(), byName_.end(), name,
                               [&](std::size_t i, const std::string& n) { return jobs_[i].fileName < n; });
    }
    auto last = first;
    while (last != byName_.end() && jobs_[*last].fileName == name) ++last;
    lastFirst_ = static_cast<std::size_t>(first - byName_.begin());
    lastEnd_ = static_cast<std::size_t>(last - byName_.begin());
    return {first, last};
  }

  const std::vector<CounterJob>& jobs_;
  CaselessNameFilter filter_;
  std::vector<std::size_t> byName_;  // every job's index, by file name, run order within a name
  mutable std::size_t lastFirst_ = 0;  // in byName_, where the last answer of JobsNamed started
  mutable std::size_t lastEnd_ = 0;    // and ended
};

}  // namespace

std::vector<TextEdit> JobEdits(std::string_view bytes, const std::vector<CounterJob>& jobs, const Settings& settings,
                               std::vector<JobOutcome>& outcomes) {
  outcomes.assign(jobs.size(), JobOutcome{});
  JobIndex index(jobs);
  auto fits = [&](std::string_view content, std::string& name) { return index.AnyFits(content, name); };
  return FittingEntryEdits(bytes, settings, fits, [&](std::string& content, const std::string& name) {
    index.ForEachMatch(name, [&](std::size_t i) {
      std::uint16_t newCount = 0;
      LineEdit edit = ApplyCount(content, jobs[i], settings, newCount);
      AddLineEdit(outcomes[i], edit, newCount);
      if (outcomes[i].entryPath.empty() && IsRootedPath(content)) outcomes[i].entryPath = EntryOwnPath(content);
    });
  });
}

std::string ApplyJobs(std::string_view bytes, const std::vector<CounterJob>& jobs, const Settings& settings,
                      std::vector<JobOutcome>& outcomes) {
  return Spliced(bytes, JobEdits(bytes, jobs, settings, outcomes));
}

void FailListUpdate(ListUpdate& update, CounterUpdateResult result, std::string reason) {
  update.failureReason = std::move(reason);
  JobOutcome failed;
  failed.result = result;
  update.outcomes.assign(update.jobs.size(), failed);
  update.newText = SplicedText();
  update.readyToCommit = false;
}

void ComputeListUpdate(ListUpdate& update, const Settings& settings) {
  std::string bytes;
  CounterUpdateResult read = ReadListUpdate(update, bytes);
  if (read != kCounterUpdated) return FailListUpdate(update, read, platform::LastErrorText());
  if (!WorkOutListUpdate(update, std::move(bytes), settings)) {
    FailListUpdate(update, kListNotCreated, platform::LastErrorText());
  }
}

CounterUpdateResult ReadListUpdate(ListUpdate& update, std::string& bytes) {
  try {
    CounterUpdateResult read = ReadListForUpdate(update.listPath, bytes);
    if (read == kCounterUpdated) update.backupPath = BackupPathOf(update.listPath);
    return read;
  } catch (const std::bad_alloc&) {
    bytes = std::string();
    return kListNotCreated;  // nothing was written; the list is untouched
  }
}

// The list's bytes as read stay the base of its new text: the lines changed
// are all that is added, however long the list (unless so many of them
// change that the new bytes whole take less memory).
bool WorkOutListUpdate(ListUpdate& update, std::string bytes, const Settings& settings) {
  try {
    std::vector<TextEdit> edits = JobEdits(bytes, update.jobs, settings, update.outcomes);
    update.newText = SplicedText(std::move(bytes), std::move(edits));
    FingerprintsAndLineProofOf(update.newText, update.read, update.made, update.proof);
    update.newText.MakeWholeWhenEditsWeigh();  // in the room of the bytes read, mostly
    update.readyToCommit = true;
    return true;
  } catch (const std::bad_alloc&) {
    update.newText = SplicedText();  // nothing was written; the list is untouched
    return false;
  }
}

// Jobs come in runs of one list (the names are sorted): a spelling like the
// last one's names its list without its key being made again.
RunListUpdates::Slot RunListUpdates::Add(const std::string& listPath, const CounterJob& job) {
  std::size_t list = ListOf(listPath);
  lists_[list].jobs.push_back(job);
  return Slot{list, lists_[list].jobs.size() - 1};
}

std::size_t RunListUpdates::ListOf(const std::string& listPath) {
  if (lists_.empty() || listPath != lastSpelling_) {
    auto [known, fresh] = listOfKey_.emplace(PathSpellingKey(listPath), lists_.size());
    if (fresh) known->second = ListOfTarget(listPath);
    lastSpelling_ = listPath;
    lastList_ = known->second;
  }
  return lastList_;
}

std::size_t RunListUpdates::ListOfTarget(const std::string& listPath) {
  std::string target = platform::ReplacementTargetKey(listPath);
  if (!target.empty()) {
    auto [known, fresh] = listOfTarget_.emplace(target, lists_.size());
    if (!fresh) return known->second;
  }
  ListUpdate update;
  update.listPath = listPath;
  lists_.push_back(std::move(update));
  return lists_.size() - 1;
}

}  // namespace taly
