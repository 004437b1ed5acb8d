// The counting run's updates of its lists, one rewrite per list: every download
// that lands in a list becomes a job of that list, in run order; all of a list's
// jobs are applied in one pass over it, which gives the same bytes as applying
// them one at a time (the tests' oracle, counter_update_test_support.h). The new
// bytes are put in place through the run journal, all lists together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/settings.h"
#include "counters/counter_edit.h"
#include "counters/counter_update.h"
#include "lists/fingerprint.h"
#include "lists/spliced_text.h"

namespace taly {

// One list's share of a run.
struct ListUpdate {
  std::string listPath;                // as the first of its downloads located it
  std::string backupPath;              // set by ReadListUpdate
  std::vector<CounterJob> jobs;        // in run order
  SplicedText newText;                 // set by WorkOutListUpdate: the bytes read and their edits
  Fingerprint read;                    // the list as ReadListUpdate read it
  Fingerprint made;                    // newText, once set
  std::vector<std::uint64_t> proof;    // LineProofOf the list as read and newText
  std::vector<JobOutcome> outcomes;    // one per job, set by WorkOutListUpdate or FailListUpdate
  bool readyToCommit = false;          // the list was read and its new bytes are complete
  std::string failureReason;           // the system's reason when it could not be read
};

// The edits that give the new bytes of a list after all jobs, in one pass (one
// a line changed); each job's outcome is what applying the jobs one after the
// other would give. Entries without a wildcard are looked up by name; only
// patterns are tried against every job.
std::vector<TextEdit> JobEdits(std::string_view bytes, const std::vector<CounterJob>& jobs, const Settings& settings,
                               std::vector<JobOutcome>& outcomes);

// The new bytes of a list after all jobs: bytes with JobEdits made.
std::string ApplyJobs(std::string_view bytes, const std::vector<CounterJob>& jobs, const Settings& settings,
                      std::vector<JobOutcome>& outcomes);

// Reads the list and works out its backup path, new text and outcomes, on one
// thread (the counting run does it in the two halves below). When the list
// cannot be read (or memory runs out) every job gets the failure and the
// update is not ready to commit.
void ComputeListUpdate(ListUpdate& update, const Settings& settings);

// ComputeListUpdate in two halves, for work spread over threads. The first
// reads the list into bytes and works out its backup path, through the
// platform's path resolution and last error (which are the process's, for one
// thread at a time). It gives kCounterUpdated when the list was read, else
// the result that every job gets, with the reason in the last error.
CounterUpdateResult ReadListUpdate(ListUpdate& update, std::string& bytes);
// The second works out the new text and outcomes of the jobs from the bytes
// read: it touches nothing but update, bytes and settings, so it may run on
// any thread. False when memory ran out; FailListUpdate then gives every job
// the failure, on the thread that read the list.
bool WorkOutListUpdate(ListUpdate& update, std::string bytes, const Settings& settings);
// Every job of the update fails with result, for the reason given.
void FailListUpdate(ListUpdate& update, CounterUpdateResult result, std::string reason);

// The lists of one run, in the order their first download reached them.
class RunListUpdates {
 public:
  // Where a job stands: its list and its place among the list's jobs.
  struct Slot {
    std::size_t list = 0;
    std::size_t job = 0;
  };

  // Adds a job to the list at listPath. Paths that replace the same file
  // (platform::ReplacementTargetKey: spellings, symbolic and hard links) name
  // one list, and so do spellings that differ only in case or in the kind of
  // slash.
  Slot Add(const std::string& listPath, const CounterJob& job);
  // The index of the list at listPath, as Add finds or makes it, without a job added.
  std::size_t ListOf(const std::string& listPath);
  std::vector<ListUpdate>& Lists() { return lists_; }
  const std::vector<ListUpdate>& Lists() const { return lists_; }
  // The outcome of a job, once its list was computed (and committed).
  const JobOutcome& Outcome(Slot slot) const { return lists_[slot.list].outcomes[slot.job]; }

 private:
  // The list of a spelling not met before: the list of the same file, or a new one.
  std::size_t ListOfTarget(const std::string& listPath);

  std::vector<ListUpdate> lists_;
  std::unordered_map<std::string, std::size_t> listOfKey_;     // by spelling
  std::unordered_map<std::string, std::size_t> listOfTarget_;  // by ReplacementTargetKey
  std::string lastSpelling_;  // of the last job added, and its list
  std::size_t lastList_ = 0;
};

}  // namespace taly
