// The editors that finishing a run journal works with in the program: the
// counter editor raises a list's counters, the statistics store adds totals to
// the stat file's table, at the journal's run time, both on bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "config/settings.h"
#include "counters/counter_edit.h"
#include "journal/journal_recovery.h"
#include "lists/fingerprint.h"
#include "stats/stat_table.h"

namespace taly {

// The jobs of a list's raises, in order; a count larger than a job holds is
// raised in several jobs (NextCounterStep), so that raises split already give
// a job each.
std::vector<CounterJob> JobsOf(const JournalTallies& tallies);

// Raises a list's counters with ApplyJobs, the counting run's own editor.
class CounterListEditor : public ListEditor {
 public:
  explicit CounterListEditor(const Settings& settings) : settings_(settings) {}

  // Keeps the new text already worked out for the list at path from its base,
  // the content with fingerprint from, its own fingerprint to: TakeWorkedOut
  // gives it back (once) for that list at those fingerprints.
  void Remember(const std::string& path, const Fingerprint& from, const Fingerprint& to, SplicedText newText);
  bool ApplyTallies(const JournalList& list, std::string_view bytes, std::string& newBytes,
                    std::string& reason) override;
  bool TakeWorkedOut(const JournalList& list, SplicedText& newText) override;

 private:
  // A new text worked out before, with the fingerprints it goes from and to.
  struct WorkedOut {
    Fingerprint from;
    Fingerprint to;
    SplicedText text;
  };

  const Settings& settings_;
  std::map<std::string, WorkedOut> known_;
};

// Adds totals to the table a stat file holds, as the statistics store does:
// no file or one of another version gives an empty table, a damaged one the
// entries before the damage, once a copy of it is kept beside it.
class StatFileEditor : public StatEditor {
 public:
  bool ApplyUpdates(const JournalStats& stats, const std::string* bytes, std::int64_t runTime, std::string& newBytes,
                    std::string& reason) override;

  // After a damaged file: what was wrong with it (empty when none was met).
  const std::string& Damage() const { return damage_; }
  // Where its copy is kept (empty when none could be kept).
  const std::string& CopyPath() const { return copyPath_; }
  // Whether this editor wrote that copy; false when an earlier copy stands for it.
  bool CopyIsNew() const { return copyIsNew_; }
  // The table of the last new bytes it made (null before any): the stat file
  // as it is about to be written.
  const StatTable* TableMade() const { return made_ ? &*made_ : nullptr; }

 private:
  bool KeepCopy(const std::string& statPath, const std::string& bytes, std::string& reason);

  std::string damage_;
  std::string copyPath_;
  bool copyIsNew_ = false;
  std::optional<StatTable> made_;
};

}  // namespace taly
