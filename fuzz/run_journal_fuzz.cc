// The run journal's reader and its finishing. Input: options (which files the
// disk holds and whether the journal's fingerprints are those of the files),
// the journal's bytes, a list's text, a stat file's (and history's) text, an
// upload log's text.
// A journal that is read is written again as the same bytes (one of the
// previous version as one that reads back the same); a journal that is not read
// is never finished. One that is read is finished on a disk in memory with the
// counter editor; a crash after any change it makes, and finishing again, ends
// with the same files as the finish that nothing interrupted.
#include <cstdio>
#include <set>

#include "fuzz_support.h"
#include "journal/journal_editors.h"
#include "journal/journal_recovery.h"
#include "journal/memory_journal_disk.h"
#include "journal/run_journal.h"

using namespace taly;
using namespace taly::fuzzing;
using taly::testing::MemoryJournalDisk;

namespace {

const std::string kJournalPath = "c:\\taly.tlj";

// The most changes whose crash states are each finished again, so that one
// input stays quick.
constexpr std::size_t kMostCrashStates = 200;

// A stand-in for the statistics store: each update becomes a line behind the
// file's bytes, with the run's time.
class LineStats : public StatEditor {
 public:
  bool ApplyUpdates(const JournalStats& stats, const std::string* bytes, std::int64_t runTime, std::string& newBytes,
                    std::string&) override {
    newBytes = bytes != nullptr ? *bytes : std::string();
    for (const JournalStatUpdate& update : stats.updates)
      newBytes += update.name + " " + std::to_string(update.count) + " " + std::to_string(runTime) + "\n";
    return true;
  }
};

// The journal's bytes read back and written again.
void CheckRoundTrip(std::string_view bytes, const RunJournal& journal) {
  std::string again = EncodeJournal(journal);
  if (bytes.size() > 8 && static_cast<unsigned char>(bytes[8]) == kJournalVersion) {
    Require(again == bytes, "a journal read and written again gives the same bytes");
    return;
  }
  RunJournal reread;
  std::string damage;
  Require(ParseJournal(again, reread, damage) == JournalParse::Ok && reread == journal,
          "a journal of the previous version written again reads back the same");
}

// Every path of the journal's parts, and whether they are all apart from each
// other and from the journal (as in every journal the program writes).
bool PathsApart(const RunJournal& journal) {
  std::set<std::string> paths{kJournalPath};
  bool apart = true;
  auto add = [&](const std::string& path) { apart = paths.insert(path).second && apart; };
  for (const JournalPosition& position : journal.positions) add(position.path);
  if (journal.upload) add(journal.upload->path);
  for (const JournalList& list : journal.lists) {
    add(list.path);
    if (!list.backupPath.empty()) add(list.backupPath);
  }
  if (journal.stats) add(journal.stats->path);
  if (journal.history) add(journal.history->path);
  return apart;
}

// The disk as the options make it: each file the journal names is missing or
// holds the input's text for it, and the journal's fingerprints are, by choice,
// those of the files.
MemoryJournalDisk::Files StartingDisk(RunJournal journal, Options& options, const std::vector<std::string_view>& parts) {
  MemoryJournalDisk::Files files;
  const std::string list(parts[2]), stats(parts[3]), upload(parts[4]);
  for (JournalList& part : journal.lists) {
    std::uint8_t choice = options.Next();
    if (choice % 4 == 0) continue;
    files[part.path] = list;
    if (choice % 4 == 2) part.before = FingerprintOf(list);
    if (choice % 4 == 3) part.after = FingerprintOf(list);
  }
  if (journal.stats) {
    std::uint8_t choice = options.Next();
    if (choice % 3 != 0) files[journal.stats->path] = stats;
    if (choice % 3 == 2) journal.stats->before = FingerprintOf(stats);
  }
  for (const JournalPosition& position : journal.positions) {
    std::uint8_t choice = options.Next();
    if (choice % 3 == 1) files[position.path] = position.bytes;
    if (choice % 3 == 2) files[position.path] = list;
  }
  if (journal.history && options.Flag()) files[journal.history->path] = stats;
  if (journal.upload && options.Flag()) {
    files[journal.upload->path] = upload;
    if (options.Flag()) {
      journal.upload->sizeBefore = upload.size();
      journal.upload->tailHash = Fnv1a64(std::string_view(upload).substr(UploadTailStart(upload.size())));
    }
  }
  files[kJournalPath] = EncodeJournal(journal);
  return files;
}

// Finishes the journal found on the disk, as the next run does.
void FinishFound(MemoryJournalDisk& disk, const Settings& settings) {
  RunJournal journal;
  std::string why;
  JournalRead read = ReadJournal(disk, kJournalPath, journal, why);
  Require(read == JournalRead::Read || read == JournalRead::None, "a journal the finish wrote reads whole");
  if (read != JournalRead::Read) return;
  CounterListEditor lists(settings);
  LineStats stats;
  FinishJournal(kJournalPath, journal, disk, lists, stats);
}

// Names the files that differ between two disks, for the log of a finding.
void PrintDifferences(const MemoryJournalDisk::Files& a, const MemoryJournalDisk::Files& b, std::size_t crash) {
  std::fprintf(stderr, "after a crash after change %zu:\n", crash + 1);
  for (const auto& [path, bytes] : a) {
    auto other = b.find(path);
    if (other == b.end() || other->second != bytes)
      std::fprintf(stderr, "  %s: %zu bytes, uninterrupted %zu bytes\n", path.c_str(), bytes.size(),
                   other == b.end() ? 0 : other->second.size());
  }
  for (const auto& [path, bytes] : b) {
    if (a.count(path) == 0) std::fprintf(stderr, "  %s: missing, uninterrupted %zu bytes\n", path.c_str(), bytes.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts = SplitInput(data, size, 5);
  Options options(parts[0]);
  const Settings settings = ListSettings(options);
  RunJournal journal;
  std::string damage;
  JournalParse parse = ParseJournal(parts[1], journal, damage);
  {
    MemoryJournalDisk disk({{kJournalPath, std::string(parts[1])}});
    RunJournal read;
    std::string why;
    JournalRead found = ReadJournal(disk, kJournalPath, read, why);
    Require((found == JournalRead::Read) == (parse == JournalParse::Ok), "the reader agrees with the parser");
    Require(found == JournalRead::Read || disk.changes.empty(), "a journal that is not read changes nothing");
  }
  if (parse != JournalParse::Ok) {
    Require(journal.Empty() && !damage.empty(), "a journal that is not read gives nothing and says why");
    return 0;
  }
  CheckRoundTrip(parts[1], journal);
  if (!PathsApart(journal)) return 0;

  MemoryJournalDisk uninterrupted(StartingDisk(journal, options, parts));
  FinishFound(uninterrupted, settings);
  const std::vector<MemoryJournalDisk::Files> crashStates = uninterrupted.afterChange;
  for (std::size_t i = 0; i < crashStates.size() && i < kMostCrashStates; ++i) {
    MemoryJournalDisk crashed(crashStates[i]);
    FinishFound(crashed, settings);
    if (crashed.files != uninterrupted.files) PrintDifferences(crashed.files, uninterrupted.files, i);
    Require(crashed.files == uninterrupted.files, "a crash after any change, finished again, ends as one finish");
  }
  return 0;
}
