// Finishing a run journal (the layout and the rules are told in
// journal/run_journal.h): the decisions for each kind of part as pure functions,
// and FinishJournal, which applies the parts in order through a JournalDisk and
// an editor for lists and one for the stat file, and then removes the journal or
// keeps in it the parts that must wait for a later run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_disk.h"
#include "journal/run_journal.h"
#include "lists/fingerprint.h"
#include "lists/spliced_text.h"

namespace taly {

// Raises the counters of one list (the counting run plugs in the counter editor).
class ListEditor {
 public:
  virtual ~ListEditor() = default;
  // Gives the list's new bytes: list.tallies applied, in order, to bytes, the
  // list as it stands now, whose fingerprint list.before is. False, with reason
  // set, when they cannot be applied now; the list then stays pending.
  virtual bool ApplyTallies(const JournalList& list, std::string_view bytes, std::string& newBytes,
                            std::string& reason) = 0;
  // Gives, once, the new text the editor already holds for the list: worked
  // out from the content whose fingerprint is list.before (its base, where it
  // keeps its origin), its own fingerprint list.after. The list is then not
  // read before its replacement, whose look right before the rename makes
  // sure it still holds that content.
  // False when the editor holds none.
  virtual bool TakeWorkedOut(const JournalList& /*list*/, SplicedText& /*newText*/) { return false; }
};

// Adds a run's totals to the stat file (the counting run plugs in the statistics store).
class StatEditor {
 public:
  virtual ~StatEditor() = default;
  // Gives the stat file's new bytes: stats.updates added, in order and at the
  // run's time, to the table that bytes hold (null when there is no stat file
  // yet). False, with reason set, when they cannot be applied now.
  virtual bool ApplyUpdates(const JournalStats& stats, const std::string* bytes, std::int64_t runTime,
                            std::string& newBytes, std::string& reason) = 0;
};

enum class FileDecision {
  Done,            // the file is as the run leaves it
  ApplyToBefore,   // the file is as the run found it
  ApplyToCurrent,  // somebody else changed it since: the changes go onto what is there now
};

// What to do with a list or the stat file whose fingerprint is now current.
FileDecision DecideFile(const Fingerprint& before, const Fingerprint& after, const Fingerprint& current);

// What the upload log lacks of a journal's lines.
struct UploadCheck {
  std::string_view missing;   // the end of upload.bytes still to append (empty: all there)
  bool changedSince = false;  // the log is no longer the one the run appended to
};

// Checks the upload log against the journal's lines, given its bytes from the
// offset from to its end. When the log still ends, or goes on, as the run found
// it (its tail hash stands), only what follows that place counts: all of the
// lines, a beginning of them (a cut append) or what follows them. Otherwise
// (rotated, rewritten) the lines are missing unless they stand anywhere in what
// was read.
UploadCheck CheckUpload(const JournalUpload& upload, std::uint64_t from, std::string_view current);

// Reads what CheckUpload needs (the file from its tail hash on, or the whole
// file when it is now shorter than it was) and checks it; false, with the
// disk's last error set, when the file cannot be read.
bool CheckAppendOnDisk(JournalDisk& disk, const JournalUpload& upload, UploadCheck& check);

// Reads the end of a file as an append part records it: its whole size, and
// tail, its bytes from UploadTailStart(size) to that size, both of one moment
// even while another program appends; size 0 and no bytes for a missing file.
platform::OpenResult ReadFileEnd(JournalDisk& disk, const std::string& path, std::string& tail, std::uint64_t& size);

enum class PartKind { List, Stats, History, Position, Upload };

enum class PartOutcome {
  AlreadyDone,       // found as the run leaves it
  Applied,           // applied to the file as the run found it
  AppliedToChanged,  // the file had been changed since: applied to what was there
  Pending,           // cannot be applied now (a list that is missing, too): kept for a later run
};

// How one part of the journal ended.
struct PartReport {
  PartKind kind = PartKind::List;
  std::string path;
  PartOutcome outcome = PartOutcome::AlreadyDone;
  int error = 0;       // with Pending: the system's number, 0 when an editor refused
  std::string reason;  // with Pending: the system's description or the editor's reason
};

enum class JournalFate {
  Removed,    // every part is done
  Rewritten,  // it now holds only the parts still pending
  Kept,       // it could not be removed or rewritten; finishing it again is harmless
};

// Everything FinishJournal did, in the order it did it.
struct RecoveryReport {
  std::vector<PartReport> parts;
  RunJournal pending;  // the parts still to apply (with the journal's run time)
  JournalFate fate = JournalFate::Removed;
  int error = 0;       // with Kept: why the journal could not be changed
  std::string reason;
};

// Applies every part of journal, the one stored at journalPath: the lists, all
// replaced together (ReplaceTogether), then the stat file with the totals of
// the lists done, the history's lines with their days (appended, as the upload
// lines are), the position files (together) and the upload lines; then removes the journal, or rewrites it with the parts that could not be applied.
// A file changed by somebody else is written only after the journal on disk has
// been rewritten with that file's new fingerprints, so a journal on disk can be
// finished again at any moment without applying anything twice. The journal
// is taken by value: a caller done with its own moves it in.
RecoveryReport FinishJournal(const std::string& journalPath, RunJournal journal, JournalDisk& disk,
                             ListEditor& lists, StatEditor& stats);

enum class JournalRead {
  None,            // no journal: no run was interrupted
  Read,            // journal holds it
  Unreadable,      // it exists but cannot be read; the disk's last error says why
  UnknownVersion,  // written by another version; why names it
  Damaged,         // not a whole journal; why says what is wrong
};

// Reads the journal at path.
JournalRead ReadJournal(JournalDisk& disk, const std::string& path, RunJournal& journal, std::string& why);

// Writes the journal at path, whole or not at all.
bool WriteJournal(JournalDisk& disk, const std::string& path, const RunJournal& journal);

}  // namespace taly
