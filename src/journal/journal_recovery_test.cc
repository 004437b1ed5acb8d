// Tests of finishing a run journal on a disk in memory: the decision for each
// kind of part, the order of the work, a crash after any change (and a second
// crash while the first is finished), a failure at any change, and parts that
// must wait for a later run, all ending as one uninterrupted run ends.
#include "journal/journal_recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/history_sums.h"
#include "fixtures/journal_file.h"
#include "journal/journal_editors.h"
#include "journal/memory_journal_disk.h"
#include "lists/line_proof.h"

namespace taly {
namespace {

using testing::MemoryJournalDisk;
using Files = MemoryJournalDisk::Files;

const std::string kJournal = "c:\\taly.tlj";
const std::string kUtil = "c:\\util\\files.bbs";
const std::string kGames = "c:\\games\\files.bbs";
const std::string kStats = "c:\\taly.sta";
const std::string kHistory = "c:\\history.tsv";
const std::string kBbsPosition = "c:\\logs\\bbs.tly";
const std::string kMailerPosition = "c:\\logs\\mailer.tly";
const std::string kUpload = "c:\\up.log";

// A stand-in for the counter editor: a list is "name count [description]"
// lines, and a tally adds to the count of its entry's line (an entry not listed
// is passed over).
class FakeLists : public ListEditor {
 public:
  bool ApplyTallies(const JournalList& list, std::string_view bytes, std::string& newBytes,
                    std::string& reason) override {
    if (refused.count(list.path) != 0) {
      reason = "the list is refused";
      return false;
    }
    newBytes = Apply(bytes, list.tallies);
    return true;
  }
  bool TakeWorkedOut(const JournalList& list, SplicedText& newText) override {
    auto known = workedOut.find(list.path);
    if (known == workedOut.end()) return false;
    bool fits = known->second.before == list.before && known->second.after == list.after;
    // The new bytes as one edit of the whole list as read, its base.
    const WorkedOut& worked = known->second;
    if (fits) newText = SplicedText(worked.read, {{.at = 0, .length = worked.read.size(), .bytes = worked.bytes}});
    workedOut.erase(known);
    return fits;
  }
  static std::string Apply(std::string_view bytes, const JournalTallies& tallies) {
    std::istringstream in{std::string(bytes)};
    std::string out, line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string name, description;
      unsigned long count = 0;
      if (!(fields >> name >> count)) continue;
      std::getline(fields, description);
      for (const JournalTally& tally : tallies) count += tally.entryName == name ? tally.count : 0;
      out += name + " " + std::to_string(count) + description + "\n";
    }
    return out;
  }
  std::set<std::string> refused;
  // The new bytes the counting run worked out for its own lists, as read.
  struct WorkedOut {
    Fingerprint before;
    Fingerprint after;
    std::string bytes;
    std::string read;  // the list they were made from
  };
  std::map<std::string, WorkedOut> workedOut;
};

// A stand-in for the statistics store: "time <t>" and then "name total" lines.
class FakeStats : public StatEditor {
 public:
  bool ApplyUpdates(const JournalStats& stats, const std::string* bytes, std::int64_t runTime, std::string& newBytes,
                    std::string& reason) override {
    if (refuse) {
      reason = "the table is full";
      return false;
    }
    newBytes = Apply(bytes, stats.updates, runTime);
    return true;
  }
  static std::string Apply(const std::string* bytes, const JournalStatUpdates& updates,
                           std::int64_t runTime) {
    std::map<std::string, unsigned long> totals;
    std::istringstream in(bytes ? *bytes : std::string());
    std::string name;
    unsigned long total = 0;
    in >> name >> total;  // the time line
    while (in >> name >> total) totals[name] = total;
    for (const JournalStatUpdate& update : updates) totals[update.name] += update.count;
    std::string out = "time " + std::to_string(runTime) + "\n";
    for (const auto& [entry, sum] : totals) out += entry + " " + std::to_string(sum) + "\n";
    return out;
  }
  bool refuse = false;
};

// The lines a run appends to a history that ends in a line end: its days
// merged and sorted, without the header.
std::string HistoryLines(const std::vector<HistoryEntry>& days) {
  std::string lines, damage;
  EXPECT_TRUE(MergeIntoHistory(std::string_view(), days, lines, damage)) << damage;
  return lines.substr(lines.find('\n') + 1);
}

// The files with the history's lines summed: runs that append the same
// downloads in other pieces give the same.
Files Summed(Files files) {
  auto history = files.find(kHistory);
  if (history != files.end()) history->second = testing::SummedHistory(history->second);
  return files;
}

// The disk and the journal of a run that was killed right after writing its
// journal: two lists whose tallies bring their totals and days, a stat file
// not made yet, a history with an older day, two position files and two upload
// lines; and the disk as the run would have left it.
struct Scene {
  Files start;
  RunJournal journal;
  Files finished;
  std::map<std::string, FakeLists::WorkedOut> workedOut;  // by the run that wrote the journal

  explicit Scene(const std::string& utilList = "foo.zip 3\nbar.zip 1\n") {
    start = {{kUtil, utilList},
             {kGames, "chess.arj 7\n"},
             {kBbsPosition, "bbs-old"},
             {kUpload, "01 Feb 10:00:00 UL: OLD.ZIP (by Ann)\n"},
             {kHistory, "day\tcount\tarea\tname\n2023-11-01\t4\tUtil\tc:\\util\\foo.zip\n"}};
    journal.runTime = 1700000000;
    AddList(kUtil, "c:\\util\\files.bak",
            {testing::Raise("foo.zip", "A", 2, "c:\\util\\foo.zip"),
             testing::Raise("bar.zip", "A", 1, "c:\\util\\bar.zip")});
    AddList(kGames, "c:\\games\\files.bak", {testing::Raise("chess.arj", "A", 1, "c:\\games\\chess.arj")});
    journal.stats = JournalStats{kStats, kNoFile, kNoFile, {}, {}};
    journal.history = JournalHistory{.path = kHistory, .append = std::nullopt, .later = {}};
    journal.positions = {{kBbsPosition, "bbs-new"}, {kMailerPosition, "mailer-new"}};
    const std::string& upload = start[kUpload];
    journal.upload = JournalUpload{kUpload, upload.size(), Fnv1a64(upload),
                                   "02 Feb 18:46:26 UL: A.ZIP (by Bob)\n02 Feb 18:50:00 UL: B.ZIP (by Bob)\n"};
    start[kJournal] = EncodeJournal(journal);
    finished = Finish(start);
  }

  // Each tally's downloads fall on two days, a name for the history.
  void AddList(const std::string& path, const std::string& backup, std::vector<JournalTally> tallies) {
    for (JournalTally& tally : tallies) {
      tally.historyName = tally.statName;
      tally.area = path == kUtil ? "Util" : "Games";
      tally.days = {{19660, 1}};
      if (tally.count > 1) tally.days.push_back({19661, tally.count - 1});
    }
    const std::string& bytes = start[path];
    std::string after = FakeLists::Apply(bytes, tallies);
    journal.lists.push_back({path, backup, FingerprintOf(bytes), FingerprintOf(after), std::move(tallies),
                             LineProofOf(bytes, after)});
    workedOut[path] =
        FakeLists::WorkedOut{.before = FingerprintOf(bytes), .after = FingerprintOf(after), .bytes = after, .read = bytes};
  }

  // The totals of every tally, in list order.
  JournalStatUpdates Totals() const {
    JournalStatUpdates totals;
    for (const JournalList& list : journal.lists) {
      for (const JournalTally& tally : list.tallies) totals.push_back({tally.statName, tally.count});
    }
    return totals;
  }

  // What the journal makes of the files on a disk; the journal itself is gone.
  Files Finish(Files files) const {
    for (const JournalList& list : journal.lists) {
      files[list.backupPath] = files[list.path];
      files[list.path] = FakeLists::Apply(files[list.path], list.tallies);
    }
    auto stat = files.find(kStats);
    files[kStats] = FakeStats::Apply(stat == files.end() ? nullptr : &stat->second, Totals(), journal.runTime);
    for (const JournalPosition& position : journal.positions) files[position.path] = position.bytes;
    files[kUpload] += journal.upload->bytes;
    std::vector<HistoryEntry> days;
    for (const JournalList& list : journal.lists) {
      for (const JournalTally& tally : list.tallies) {
        for (const JournalDay& day : tally.days) days.push_back({day.day, tally.area, tally.historyName, day.count});
      }
    }
    files[kHistory] += HistoryLines(days);
    files.erase(kJournal);
    return files;
  }
};

// Finishes the journal found on the disk, as the next run does; with none, nothing.
RecoveryReport FinishFound(MemoryJournalDisk& disk, FakeLists& lists, FakeStats& stats) {
  RunJournal journal;
  std::string why;
  JournalRead read = ReadJournal(disk, kJournal, journal, why);
  EXPECT_TRUE(read == JournalRead::Read || read == JournalRead::None) << why;
  if (read != JournalRead::Read) return RecoveryReport{};
  return FinishJournal(kJournal, journal, disk, lists, stats);
}

RecoveryReport FinishFound(MemoryJournalDisk& disk) {
  FakeLists lists;
  FakeStats stats;
  return FinishFound(disk, lists, stats);
}

std::string Describe(const std::vector<std::string>& changes) {
  std::string text;
  for (const std::string& change : changes) text += change + "; ";
  return text;
}

TEST(JournalRecovery, FileIsDoneAtAfterGetsItsChangesAtBeforeAndOnWhatIsThereOtherwise) {
  const Fingerprint before = FingerprintOf("before"), after = FingerprintOf("after"), other = FingerprintOf("edited");
  struct Case {
    Fingerprint before, after, current;
    FileDecision decision;
  };
  const Case cases[] = {
      {before, after, after, FileDecision::Done},
      {before, after, before, FileDecision::ApplyToBefore},
      {before, after, other, FileDecision::ApplyToCurrent},
      {before, before, before, FileDecision::Done},         // the run changes nothing in it
      {kNoFile, after, kNoFile, FileDecision::ApplyToBefore},  // a stat file the run makes
      {before, after, kNoFile, FileDecision::ApplyToCurrent},
      {FingerprintOf(""), after, kNoFile, FileDecision::ApplyToCurrent},  // empty is not missing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideFile(c.before, c.after, c.current), c.decision) << c.current.size << " " << c.current.exists;
  }
}

TEST(JournalRecovery, UploadLinesAreAppendedOnceWhateverBecameOfTheLog) {
  const std::string old = "01 Feb 10:00:00 UL: OLD.ZIP (by Ann)\n";
  const std::string lines = "L1\nL2\n";
  const JournalUpload upload{kUpload, old.size(), Fnv1a64(old), lines};
  struct Case {
    const char* what;
    std::uint64_t from;
    std::string current;
    std::string missing;
    bool changedSince;
  };
  const Case cases[] = {
      {"as the run found it", 0, old, lines, false},
      {"all lines there", 0, old + lines, "", false},
      {"an append cut short", 0, old + "L1\nL", "2\n", false},
      {"others appended behind the lines", 0, old + lines + "X\n", "", false},
      {"others appended, the lines not", 0, old + "X\n", lines, true},
      {"others appended, then the lines", 0, old + "X\n" + lines, "", true},
      {"rotated", 0, "NEW\n", lines, true},
      {"rotated after the lines went in", 0, "NEW\n" + lines, "", true},
      {"gone", 0, "", lines, true},
      {"the log's end rewritten", 0, "01 Feb 10:00:00 UL: OLD.ZIP (by Eve)\n", lines, true},
  };
  for (const Case& c : cases) {
    UploadCheck check = CheckUpload(upload, c.from, c.current);
    EXPECT_EQ(check.missing, c.missing) << c.what;
    EXPECT_EQ(check.changedSince, c.changedSince) << c.what;
  }
  // A long log is checked by the hash of its last bytes only, read from where they begin.
  const std::string longLog = std::string(10000, 'x') + "\n";
  const std::uint64_t tail = UploadTailStart(longLog.size());
  ASSERT_EQ(tail, longLog.size() - kUploadTailBytes);
  const JournalUpload longUpload{kUpload, longLog.size(), Fnv1a64(longLog.substr(tail)), lines};
  EXPECT_EQ(CheckUpload(longUpload, tail, longLog.substr(tail) + "L1\n").missing, "L2\n");
  EXPECT_EQ(CheckUpload(longUpload, 0, longLog + "L1\n").missing, lines) << "read from the wrong place";
  EXPECT_EQ(CheckUpload(JournalUpload{kUpload, 0, Fnv1a64(""), lines}, 0, "").missing, lines);
  EXPECT_EQ(CheckUpload(JournalUpload{kUpload, 3, 0, ""}, 0, "abc").missing, "");
}

TEST(JournalRecovery, ListsThenStatisticsThenHistoryThenPositionsThenUploadsThenTheJournalGoes) {
  Scene scene;
  MemoryJournalDisk disk(scene.start);
  RecoveryReport report = FinishFound(disk);
  EXPECT_EQ(disk.files, scene.finished);
  // The journal takes the lists' totals and days in, and the history's new
  // fingerprint with them, in one write before the stat file changes.
  EXPECT_EQ(disk.changes, (std::vector<std::string>{"replace " + kUtil, "replace " + kGames, "replace " + kJournal,
                                                    "replace " + kStats, "append " + kHistory,
                                                    "replace " + kBbsPosition, "replace " + kMailerPosition,
                                                    "append " + kUpload, "remove " + kJournal}));
  std::vector<PartKind> kinds;
  for (const PartReport& part : report.parts) {
    kinds.push_back(part.kind);
    EXPECT_EQ(part.outcome, PartOutcome::Applied) << part.path;
  }
  EXPECT_EQ(kinds, (std::vector<PartKind>{PartKind::List, PartKind::List, PartKind::Stats, PartKind::History,
                                          PartKind::Position, PartKind::Position, PartKind::Upload}));
  EXPECT_EQ(report.fate, JournalFate::Removed);
  EXPECT_TRUE(report.pending.Empty());

  // A journal found again after all of it was done changes nothing but itself.
  ASSERT_GE(disk.afterChange.size(), 2u);
  Files again = disk.afterChange[disk.afterChange.size() - 2];
  ASSERT_EQ(again.count(kJournal), 1u);
  MemoryJournalDisk done(again);
  report = FinishFound(done);
  EXPECT_EQ(done.files, scene.finished);
  EXPECT_EQ(done.changes, std::vector<std::string>{"remove " + kJournal});
  for (const PartReport& part : report.parts) EXPECT_EQ(part.outcome, PartOutcome::AlreadyDone) << part.path;
}

// A crash after the journal took the history's lines in: whatever became of the
// history since, the lines reach it once, and a history made anew gets its
// header first, one whose last line is open a line end.
TEST(JournalRecovery, HistoryLinesAreAppendedOnceWhateverBecameOfTheHistory) {
  Scene scene;
  MemoryJournalDisk uninterrupted(scene.start);
  FinishFound(uninterrupted);
  ASSERT_EQ(uninterrupted.changes.at(2), "replace " + kJournal);
  const Files crashed = uninterrupted.afterChange.at(2);
  RunJournal journal;
  std::string damage;
  ASSERT_EQ(ParseJournal(crashed.at(kJournal), journal, damage), JournalParse::Ok) << damage;
  ASSERT_TRUE(journal.history && journal.history->append) << "the lines stand in the journal";
  EXPECT_TRUE(journal.lists.empty() && journal.history->later.empty());
  const std::string old = scene.start.at(kHistory);
  const std::string lines = scene.finished.at(kHistory).substr(old.size());
  const std::string header = "day\tcount\tarea\tname\n";
  const std::string edited = header + "2023-11-01\t9\tUtil\tc:\\util\\foo.zip";
  const struct {
    const char* what;
    std::optional<std::string> history;  // none: removed
    std::string after;
  } cases[] = {
      {"as the run found it", old, old + lines},
      {"the lines there already", old + lines, old + lines},
      {"the append cut short", old + lines.substr(0, 20), old + lines},
      {"others appended behind it", old + "2023-11-02\t1\tUtil\tc:\\util\\x.zip\n",
       old + "2023-11-02\t1\tUtil\tc:\\util\\x.zip\n" + lines},
      {"removed", std::nullopt, header + lines},
      {"emptied", "", header + lines},
      {"rewritten, its last line open", edited, edited + "\n" + lines},
  };
  for (const auto& c : cases) {
    Files files = crashed;
    if (c.history) {
      files[kHistory] = *c.history;
    } else {
      files.erase(kHistory);
    }
    MemoryJournalDisk disk(files);
    RecoveryReport report = FinishFound(disk);
    EXPECT_EQ(report.fate, JournalFate::Removed) << c.what;
    EXPECT_EQ(disk.files[kHistory], c.after) << c.what;
    FinishFound(disk);
    EXPECT_EQ(disk.files[kHistory], c.after) << c.what << ": once";
  }
}

// A history that another program appends to while its end is read for the
// lines' place: the lines go behind what it then holds, as to a file found so,
// with no second journal write for a change made after the journal knew it.
TEST(JournalRecovery, HistoryGrownWhileItsEndIsReadTakesTheLinesAsFound) {
  std::string history = "day\tcount\tarea\tname\n";
  for (int i = 0; history.size() <= 2 * kUploadTailBytes; ++i)
    history += "2023-11-01\t1\tUtil\tc:\\util\\f" + std::to_string(i) + ".zip\n";
  const std::string other = "2023-11-02\t1\tUtil\tc:\\util\\x.zip\n";
  RunJournal journal;
  journal.runTime = 1700000000;
  journal.history = JournalHistory{.path = kHistory, .append = std::nullopt,
                                   .later = {{19660, "Util", "c:\\util\\foo.zip", 2}}};
  MemoryJournalDisk disk({{kJournal, EncodeJournal(journal)}, {kHistory, history}});
  int calls = 0;
  disk.beforeEachCall = [&](Files& files) {
    if (++calls == 2) files[kHistory] += other;  // between the size and the tail
  };
  FakeLists lists;
  FakeStats stats;
  RecoveryReport report = FinishJournal(kJournal, journal, disk, lists, stats);
  ASSERT_GT(calls, 2);
  EXPECT_EQ(report.fate, JournalFate::Removed);
  EXPECT_EQ(disk.files.at(kHistory), history + other + HistoryLines({{19660, "Util", "c:\\util\\foo.zip", 2}}));
  const PartReport* part = nullptr;
  for (const PartReport& p : report.parts) part = p.kind == PartKind::History ? &p : part;
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->outcome, PartOutcome::Applied);
  EXPECT_EQ(std::count(disk.changes.begin(), disk.changes.end(), "replace " + kJournal), 1) << Describe(disk.changes);
}

// Every state a crash can leave, and every state a second crash can leave while
// that one is finished, ends as the uninterrupted run after one more run.
// With ownRun, the first finish is that of the run that wrote the journal,
// with its lists' new bytes worked out from them as it read them.
void ExpectEveryCrashEndsAs(const Files& start, const Files& expected, int depth, int& states,
                            const Scene* ownRun = nullptr) {
  MemoryJournalDisk disk(start);
  FakeLists lists;
  FakeStats stats;
  if (ownRun != nullptr) lists.workedOut = ownRun->workedOut;
  FinishFound(disk, lists, stats);
  ++states;
  EXPECT_EQ(disk.files, expected) << Describe(disk.changes);
  if (depth == 0 || ::testing::Test::HasFailure()) return;
  for (const Files& crashed : disk.afterChange) ExpectEveryCrashEndsAs(crashed, expected, depth - 1, states);
}

TEST(JournalRecovery, CrashAfterAnyChangeEndsAsTheUninterruptedRun) {
  struct Case {
    const char* what;
    Scene scene;
    std::function<void(Files&)> before;  // what happened between the crash and the recovery
  };
  Case cases[] = {
      {"nothing changed since", Scene(), [](Files&) {}},
      {"the sysop edited a list", Scene(), [](Files& f) { f[kUtil] = "foo.zip 3\nnew.zip 0\nbar.zip 1\n"; }},
      {"the sysop deleted the stat file", Scene(), [](Files& f) { f.erase(kStats); }},
      {"the upload log was rotated", Scene(), [](Files& f) { f[kUpload] = "01 Mar 00:00:01 UL: NEW.ZIP (by Cy)"; }},
      {"the upload log was removed", Scene(), [](Files& f) { f.erase(kUpload); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before(c.scene.start);
    Files expected = c.scene.Finish(c.scene.start);
    for (bool ownRun : {false, true}) {
      SCOPED_TRACE(ownRun ? "the run's own finish" : "a later run's");
      int states = 0;
      ExpectEveryCrashEndsAs(c.scene.start, expected, 2, states, ownRun ? &c.scene : nullptr);
      EXPECT_GE(states, 30);
    }
  }
}

// The sysop's ordinary edits of a list, made between a crash and the next run.
struct ListEdit {
  const char* what;
  std::function<std::string(const std::string&)> edit;
};

std::string InsertAfterFirstLine(const std::string& text, const std::string& line) {
  std::size_t end = text.find('\n');
  return end == std::string::npos ? text + line : text.substr(0, end + 1) + line + text.substr(end + 1);
}

std::string WithoutLineOf(const std::string& text, const std::string& name) {
  std::size_t at = text.rfind("\n" + name + " ");
  std::size_t start = text.compare(0, name.size() + 1, name + " ") == 0 ? 0 : at == std::string::npos ? at : at + 1;
  if (start == std::string::npos) return text;
  return text.substr(0, start) + text.substr(text.find('\n', start) + 1);
}

const ListEdit kListEdits[] = {
    {"a line added at the top", [](const std::string& t) { return "new.zip 0 New\n" + t; }},
    {"a line added in the middle", [](const std::string& t) { return InsertAfterFirstLine(t, "mid.zip 0 Mid\n"); }},
    {"a line added at the end", [](const std::string& t) { return t + "end.zip 0 End\n"; }},
    {"another entry's description changed",
     [](const std::string& t) {
       std::size_t at = t.find(" Baz");
       return at == std::string::npos ? t : t.substr(0, at) + " Baz, now with a longer text" + t.substr(at + 4);
     }},
    {"another entry removed", [](const std::string& t) { return WithoutLineOf(t, "baz.zip"); }},
    {"a raised entry removed", [](const std::string& t) { return WithoutLineOf(t, "bar.zip"); }},
};

Files EditLists(Files files, const ListEdit& edit) {
  for (const std::string& list : {kUtil, kGames}) {
    auto file = files.find(list);
    if (file != files.end()) file->second = edit.edit(file->second);
  }
  return files;
}

Files WithoutBackups(Files files) {
  files.erase("c:\\util\\files.bak");
  files.erase("c:\\games\\files.bak");
  return files;
}

const std::string kListsWithDescriptions = "foo.zip 3 Foo\nbar.zip 1 Bar\nbaz.zip 4 Baz\n";

// A crash after any change, or a failure at any change, then an edit of every
// list, then the next run: each list is the uninterrupted run's with the same
// edit, and the totals are the uninterrupted run's. The lists put in place
// before the crash are told by the lines their raises made.
TEST(JournalRecovery, ListsEditedAfterACrashOrAFailureAreRaisedOnce) {
  const Scene scene(kListsWithDescriptions);
  MemoryJournalDisk uninterrupted(scene.start);
  FinishFound(uninterrupted);
  ASSERT_EQ(uninterrupted.files, scene.finished);
  int crashes = 0, failures = 0, listsDoneThenEdited = 0;
  for (const ListEdit& edit : kListEdits) {
    SCOPED_TRACE(edit.what);
    const Files expected = WithoutBackups(EditLists(scene.finished, edit));
    for (const Files& crashed : uninterrupted.afterChange) {
      ++crashes;
      listsDoneThenEdited += crashed.at(kUtil) == scene.finished.at(kUtil) && crashed.count(kJournal) != 0;
      MemoryJournalDisk disk(EditLists(crashed, edit));
      FinishFound(disk);
      EXPECT_EQ(WithoutBackups(disk.files), expected) << "crashed after " << crashes;
    }
    for (int n = 1;; ++n) {
      MemoryJournalDisk disk(scene.start);
      disk.failChange = n;
      FinishFound(disk);
      if (disk.failChange != 0) break;
      ++failures;
      disk.files = EditLists(disk.files, edit);
      FinishFound(disk);
      EXPECT_EQ(Summed(WithoutBackups(disk.files)), Summed(expected)) << "change " << n << " failed: " << Describe(disk.changes);
    }
  }
  EXPECT_GT(crashes, 30);
  EXPECT_GT(failures, 30);
  EXPECT_GT(listsDoneThenEdited, 5);
}

// Another program that appends a line to every list, or changes another
// entry's description, and adds a total to the stat file, at any moment of the
// finish: its change stays, and the run's raises and totals are applied once.
TEST(JournalRecovery, WhatAnotherProgramWritesMeanwhileIsKept) {
  const Scene scene(kListsWithDescriptions);
  int moments = 0, workedAgain = 0;
  for (int pass = 0; pass < 4; ++pass) {
    const ListEdit* edit = &kListEdits[2 + pass / 2];
    bool ownRun = pass % 2 == 1;
    SCOPED_TRACE(edit->what);
    SCOPED_TRACE(ownRun ? "the run's own finish, its lists not read again" : "a later run's finish");
    Files expected = EditLists(scene.finished, *edit);
    expected[kStats] += "other.zip 5\n";
    for (int moment = 1;; ++moment) {
      MemoryJournalDisk disk(scene.start);
      int calls = 0;
      disk.beforeEachCall = [&](Files& files) {
        if (++calls != moment) return;
        files = EditLists(files, *edit);
        files[kStats] = FakeStats::Apply(files.count(kStats) ? &files[kStats] : nullptr, {{"other.zip", 5}}, 0);
      };
      FakeLists lists;
      FakeStats statistics;
      if (ownRun) lists.workedOut = scene.workedOut;
      RecoveryReport report = FinishFound(disk, lists, statistics);
      if (calls < moment) break;
      ++moments;
      const Files& files = disk.files;
      for (const PartReport& part : report.parts) workedAgain += part.outcome == PartOutcome::AppliedToChanged;
      EXPECT_EQ(report.fate, JournalFate::Removed) << "moment " << moment;
      ASSERT_EQ(files.count(kStats), 1u);
      EXPECT_EQ(files.at(kUtil), expected.at(kUtil)) << "moment " << moment << ": " << Describe(disk.changes);
      EXPECT_EQ(files.at(kGames), expected.at(kGames)) << "moment " << moment;
      // The time line is the other program's when it wrote the file last.
      std::string stats = files.at(kStats);
      EXPECT_EQ(stats.substr(stats.find('\n')), expected.at(kStats).substr(expected.at(kStats).find('\n')))
          << "moment " << moment;
    }
  }
  EXPECT_GT(moments, 40);
  EXPECT_GT(workedAgain, 20);
}

// A list changed since the run is raised on what is there now, and a crash
// right after that write does not raise it a second time.
TEST(JournalRecovery, ListChangedSinceIsRaisedOnceOnItsNewContent) {
  Scene scene;
  scene.start[kUtil] = "new.zip 0\nfoo.zip 10\n";
  MemoryJournalDisk disk(scene.start);
  RecoveryReport report = FinishFound(disk);
  EXPECT_EQ(disk.files[kUtil], "new.zip 0\nfoo.zip 12\n");
  ASSERT_FALSE(report.parts.empty());
  EXPECT_EQ(report.parts[0].outcome, PartOutcome::AppliedToChanged);
  EXPECT_EQ(disk.changes[0], "replace " + kJournal) << "the journal must learn the new fingerprints first";
  EXPECT_EQ(disk.changes[1], "replace " + kUtil);
  MemoryJournalDisk crashed(disk.afterChange[1]);
  FinishFound(crashed);
  EXPECT_EQ(crashed.files[kUtil], "new.zip 0\nfoo.zip 12\n");
}

// A list put in place with lines another program appended kept behind the
// run's bytes, the run then killed before its journal went: done, even when
// the journal knows no proof of the raised lines.
TEST(JournalRecovery, ListPutInPlaceWithAppendsKeptIsNotRaisedAgain) {
  Scene scene;
  JournalList& util = scene.journal.lists[0];
  util.proof.clear();
  const std::string appended = "new.zip 0\n";
  Files files = scene.start;
  files[util.backupPath] = files[kUtil];
  files[kUtil] = FakeLists::Apply(files[kUtil], util.tallies) + appended;
  files[kJournal] = EncodeJournal(scene.journal);
  MemoryJournalDisk disk(files);
  RecoveryReport report = FinishFound(disk);
  EXPECT_EQ(disk.files[kUtil], scene.finished.at(kUtil) + appended);
  ASSERT_FALSE(report.parts.empty());
  EXPECT_EQ(report.parts[0].outcome, PartOutcome::AlreadyDone);
}

// A list edited since so that none of its raised entries is left: nothing is
// rewritten, so the backup still holds the list the sysop had before.
TEST(JournalRecovery, ListWhoseEntriesAreGoneIsLeftAsItIsWithItsBackup) {
  Scene scene;
  scene.start[kUtil] = "other.zip 5\n";
  scene.start["c:\\util\\files.bak"] = "older copy\n";
  MemoryJournalDisk disk(scene.start);
  FinishFound(disk);
  EXPECT_EQ(disk.files[kUtil], "other.zip 5\n");
  EXPECT_EQ(disk.files["c:\\util\\files.bak"], "older copy\n");
  for (const std::string& change : disk.changes) EXPECT_NE(change, "replace " + kUtil) << Describe(disk.changes);
  EXPECT_FALSE(disk.files.count(kJournal));
}

TEST(JournalRecovery, FailureAtAnyChangeIsFinishedOnceByTheNextRun) {
  Scene scene;
  int failures = 0;
  for (int n = 1;; ++n) {
    MemoryJournalDisk disk(scene.start);
    disk.failChange = n;
    RecoveryReport first = FinishFound(disk);
    if (disk.failChange != 0) break;  // the run made fewer than n changes
    bool pendingOrKept = first.fate != JournalFate::Removed;
    EXPECT_TRUE(pendingOrKept) << "change " << n << " failed unnoticed: " << Describe(disk.changes);
    failures += pendingOrKept ? 1 : 0;
    FinishFound(disk);
    EXPECT_EQ(Summed(disk.files), Summed(scene.finished)) << "change " << n << ": " << Describe(disk.changes);
  }
  EXPECT_GE(failures, 7);
}

// A file that cannot be written keeps its part in the journal, run after run,
// while every other part is done; once it can be written it gets its part once.
TEST(JournalRecovery, PartThatCannotBeWrittenWaitsInTheJournalUntilItCan) {
  struct Case {
    std::string path;
    PartKind kind;
  };
  const Case cases[] = {{kUtil, PartKind::List},
                        {kStats, PartKind::Stats},
                        {kHistory, PartKind::History},
                        {kMailerPosition, PartKind::Position},
                        {kUpload, PartKind::Upload}};
  for (const Case& c : cases) {
    Scene scene;
    MemoryJournalDisk disk(scene.start);
    disk.readOnly.insert(c.path);
    for (int run = 0; run < 2; ++run) {
      RecoveryReport report = FinishFound(disk);
      EXPECT_EQ(report.fate, JournalFate::Rewritten) << c.path;
      int pending = 0;
      for (const PartReport& part : report.parts) {
        if (part.outcome != PartOutcome::Pending) continue;
        ++pending;
        EXPECT_EQ(part.path, c.path);
        EXPECT_EQ(part.kind, c.kind);
        EXPECT_EQ(part.reason, "Permission denied");
      }
      EXPECT_EQ(pending, 1) << c.path;
      Files others = disk.files;
      others.erase(kJournal);
      Files expectedOthers = scene.finished;
      if (c.path == kUtil) {
        expectedOthers.erase("c:\\util\\files.bak");
        expectedOthers[kStats] = FakeStats::Apply(nullptr, {{"c:\\games\\chess.arj", 1}}, scene.journal.runTime);
        expectedOthers[kHistory] = scene.start.at(kHistory) + HistoryLines({{19660, "Games", "c:\\games\\chess.arj", 1}});
      }
      others[c.path] = expectedOthers[c.path] = "";
      EXPECT_EQ(others, expectedOthers) << c.path << " run " << run;
      RunJournal onDisk;
      std::string why;
      ASSERT_EQ(ReadJournal(disk, kJournal, onDisk, why), JournalRead::Read);
      EXPECT_EQ(onDisk, report.pending);
      // A list that waits keeps its totals and days waiting with it, in a stat
      // part and a history part with nothing to add yet.
      bool list = c.kind == PartKind::List;
      EXPECT_EQ(onDisk.lists.size() + onDisk.positions.size() + (onDisk.stats ? 1 : 0) + (onDisk.upload ? 1 : 0) +
                    (onDisk.history ? 1 : 0),
                list ? 3u : 1u);
      if (list) {
        ASSERT_TRUE(onDisk.stats.has_value());
        EXPECT_TRUE(onDisk.stats->updates.empty() && onDisk.stats->later.empty());
        ASSERT_TRUE(onDisk.history.has_value());
        EXPECT_TRUE(!onDisk.history->append && onDisk.history->later.empty());
      }
    }
    disk.readOnly.clear();
    RecoveryReport last = FinishFound(disk);
    EXPECT_EQ(last.fate, JournalFate::Removed) << c.path;
    // The days of a list that waited reach the history in lines of their own.
    EXPECT_EQ(Summed(disk.files), Summed(scene.finished)) << c.path;
  }
}

// A list that cannot be written keeps its totals waiting with it; they reach
// the stat file once, with the list, and a crash at any change on the way
// changes nothing of that.
TEST(JournalRecovery, TotalsWaitWithTheirListAndAreAddedOnceWhenItIsDone) {
  Scene scene;
  MemoryJournalDisk disk(scene.start);
  disk.readOnly.insert(kGames);
  FinishFound(disk);
  EXPECT_EQ(disk.files[kStats], FakeStats::Apply(nullptr, {{"c:\\util\\foo.zip", 2}, {"c:\\util\\bar.zip", 1}},
                                                 scene.journal.runTime));
  RunJournal waiting;
  std::string why;
  ASSERT_EQ(ReadJournal(disk, kJournal, waiting, why), JournalRead::Read);
  ASSERT_EQ(waiting.lists.size(), 1u);
  EXPECT_EQ(waiting.lists[0].path, kGames);
  ASSERT_TRUE(waiting.stats.has_value());
  EXPECT_TRUE(waiting.stats->updates.empty() && waiting.stats->later.empty());

  disk.readOnly.clear();
  Files pending = disk.files;
  // The days of the list that waited follow the others' in lines of their own.
  Files expected = scene.finished;
  expected[kHistory] = scene.start.at(kHistory) +
                       HistoryLines({{19660, "Util", "c:\\util\\bar.zip", 1},
                                     {19660, "Util", "c:\\util\\foo.zip", 1},
                                     {19661, "Util", "c:\\util\\foo.zip", 1}}) +
                       HistoryLines({{19660, "Games", "c:\\games\\chess.arj", 1}});
  int states = 0;
  ExpectEveryCrashEndsAs(pending, expected, 2, states);
  EXPECT_GE(states, 10);
}

// Once a list is done it leaves the journal, even while the stat file that its
// totals wait for cannot be written: an edit of the list is never raised again.
TEST(JournalRecovery, ListDoneWhileTheStatFileWaitsIsNeverRaisedAgain) {
  Scene scene;
  MemoryJournalDisk disk(scene.start);
  disk.readOnly.insert(kStats);
  FinishFound(disk);
  EXPECT_EQ(disk.files[kUtil], scene.finished[kUtil]);
  disk.files[kUtil] += "new.zip 0\n";
  RecoveryReport report = FinishFound(disk);
  EXPECT_EQ(disk.files[kUtil], scene.finished[kUtil] + "new.zip 0\n");
  EXPECT_TRUE(report.pending.lists.empty());
  ASSERT_TRUE(report.pending.stats.has_value());
  EXPECT_EQ(report.pending.stats->updates.size() + report.pending.stats->later.size(), 3u);

  disk.readOnly.clear();
  FinishFound(disk);
  Files expected = scene.finished;
  expected[kUtil] += "new.zip 0\n";
  EXPECT_EQ(disk.files, expected);
}

TEST(JournalRecovery, RefusedUnreadableAndMissingFilesWaitForALaterRun) {
  Scene scene;
  {
    MemoryJournalDisk disk(scene.start);
    FakeLists lists;
    FakeStats stats;
    lists.refused.insert(kGames);
    stats.refuse = true;
    RecoveryReport report = FinishFound(disk, lists, stats);
    ASSERT_EQ(report.pending.lists.size(), 1u);
    EXPECT_EQ(report.pending.lists[0].path, kGames);
    EXPECT_TRUE(report.pending.stats.has_value());
    EXPECT_EQ(report.parts[1].reason, "the list is refused");
    EXPECT_EQ(report.parts[1].error, 0);
    EXPECT_EQ(report.parts[2].reason, "the table is full");
    EXPECT_EQ(disk.files[kUpload], scene.finished[kUpload]);
    FinishFound(disk);
    EXPECT_EQ(Summed(disk.files), Summed(scene.finished));
  }
  {
    MemoryJournalDisk disk(scene.start);
    disk.unreadable.insert(kGames);
    RecoveryReport report = FinishFound(disk);
    EXPECT_EQ(report.parts[1].outcome, PartOutcome::Pending);
    EXPECT_EQ(report.parts[1].reason, "Input/output error");
    disk.unreadable.clear();
    FinishFound(disk);
    EXPECT_EQ(Summed(disk.files), Summed(scene.finished));
  }
  {
    Files start = scene.start;
    start.erase(kGames);
    MemoryJournalDisk disk(start);
    RecoveryReport report = FinishFound(disk);
    EXPECT_EQ(report.parts[1].outcome, PartOutcome::Pending);
    EXPECT_EQ(report.parts[1].reason, "the list is missing");
    EXPECT_EQ(disk.files.count(kGames), 0u) << "a list that is gone is not made again";
    EXPECT_EQ(report.fate, JournalFate::Rewritten);
    disk.files[kGames] = scene.start[kGames];
    FinishFound(disk);
    EXPECT_EQ(Summed(disk.files), Summed(scene.finished));
  }
}

TEST(JournalRecovery, JournalThatCannotBeRemovedOrRewrittenIsKeptAndHarmless) {
  Scene scene;
  MemoryJournalDisk disk(scene.start);
  disk.readOnly.insert(kGames);
  disk.readOnly.insert(kJournal);
  RecoveryReport report = FinishFound(disk);
  EXPECT_EQ(report.fate, JournalFate::Kept);
  EXPECT_EQ(report.reason, "Permission denied");
  EXPECT_EQ(disk.files[kJournal], scene.start[kJournal]);
  disk.readOnly = {};
  FinishFound(disk);
  EXPECT_EQ(disk.files, scene.finished);
}

TEST(JournalRecovery, JournalIsReadOnlyWhole) {
  Scene scene;
  std::string damaged = scene.start[kJournal];
  damaged.pop_back();
  std::string newer = scene.start[kJournal];
  newer[8] = static_cast<char>(kJournalVersion + 1);
  struct Case {
    const char* what;
    std::function<void(MemoryJournalDisk&)> arrange;
    JournalRead read;
  };
  const Case cases[] = {
      {"none", [](MemoryJournalDisk& d) { d.files.erase(kJournal); }, JournalRead::None},
      {"whole", [](MemoryJournalDisk&) {}, JournalRead::Read},
      {"unreadable", [](MemoryJournalDisk& d) { d.unreadable.insert(kJournal); }, JournalRead::Unreadable},
      {"cut short", [&](MemoryJournalDisk& d) { d.files[kJournal] = damaged; }, JournalRead::Damaged},
      {"newer", [&](MemoryJournalDisk& d) { d.files[kJournal] = newer; }, JournalRead::UnknownVersion},
  };
  for (const Case& c : cases) {
    MemoryJournalDisk disk(scene.start);
    c.arrange(disk);
    RunJournal journal;
    std::string why;
    EXPECT_EQ(ReadJournal(disk, kJournal, journal, why), c.read) << c.what;
    EXPECT_EQ(journal == scene.journal, c.read == JournalRead::Read) << c.what;
    EXPECT_EQ(why.empty(), c.read == JournalRead::Read || c.read == JournalRead::None) << c.what << ": " << why;
  }
}

}  // namespace
}  // namespace taly
