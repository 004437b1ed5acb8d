// Writes the seed corpus of every fuzz target, made with the tests' fixture
// writers and the sample BBS of examples/bbs:
//   fuzz_seeds <corpus dir>      (the repository's is fuzz/corpus)
// Each target gets a directory of its own with a few small inputs in the form its
// target splits (fuzz_support.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixtures/binary_writer.h"
#include "fixtures/journal_file.h"
#include "fixtures/maximus_files.h"
#include "fixtures/stat_file.h"
#include "fuzz_support.h"
#include "journal/run_journal.h"
#include "lists/line_proof.h"
#include "logscan/position_memory.h"

using namespace taly;
using namespace taly::fuzzing;
using namespace taly::testing;

namespace {

namespace fs = std::filesystem;

// Set once by main before the first seed is written; Seed puts its files below it.
fs::path g_corpus;

// Binary mode keeps carriage returns and zero bytes as they are. A file that cannot be opened
// gives an empty string.
std::string Sample(const std::string& name) {
  std::ifstream in(fs::path(TALY_EXAMPLES_DIR) / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The parts must stand in the order in which the target takes them from SplitInput. A seed of the
// same name is overwritten, so a second run replaces the corpus files it made.
void Seed(const std::string& target, const std::string& name, const std::vector<std::string>& parts) {
  fs::create_directories(g_corpus / target);
  std::ofstream out(g_corpus / target / name, std::ios::binary | std::ios::trunc);
  out << JoinParts(parts);
}

// Shared by the farea and maxfiles seeds. One area has no list path, one names its own list, and
// one passes an empty path.
FareaBuilder ThreeAreas() {
  FareaBuilder areas;
  areas.AddArea("Files", "C:\\Files\\One\\")
      .AddArea("Dated", "c:\\files\\two\\", "C:\\Lists\\Two.bbs", 0x0040)
      .AddArea("Hidden", "c:\\files\\hidden\\", "", 0x8000);
  return areas;
}

void AreaSeeds() {
  FareaBuilder three = ThreeAreas();
  Seed("farea", "three-areas", {three.DatBytes(), three.IdxBytes()});
  FareaBuilder entries(72);
  entries.AddArea(FareaAreaRecord{"One", "c:\\one\\", "", 0, 2}).AddArea(FareaAreaRecord{"Two", "c:\\two\\", "", 0, 0});
  Seed("farea", "entries-and-short-fixed-part", {entries.DatBytes(), entries.IdxBytes()});
  Seed("farea", "sample-bbs", {Sample("max/farea.dat"), Sample("max/farea.idx")});
  std::string index = MaxFilesBuilder().Add("FOO.ZIP", 0).Add("TWO.ARJ", 1).Add("HIDDEN.ZIP", 2).Bytes();
  // The option byte is built with a count because a plain "\0" literal would convert to an empty
  // string.
  Seed("maxfiles", "exact", {std::string(1, '\0'), index, three.DatBytes(), three.IdxBytes(), "foo.zip\ntwo.zip\n"});
  // Asks for two.zip while the index holds TWO.ARJ, so the name agrees but the extension does not.
  Seed("maxfiles", "relaxed", {std::string(1, '\1'), index, three.DatBytes(), three.IdxBytes(), "two.zip\n"});
  // The first directory has capitals and no final backslash; the target requires lower case and a
  // final backslash of each area it is handed.
  std::string ascii =
      AsciiAreaBuilder().Add("One", "C:\\Files\\One").Add("Two", "c:\\two\\", "c:\\lists\\two.bbs").Text();
  Seed("ascii_area", "two-areas", {ascii});
  Seed("ascii_area", "sample-bbs", {Sample("areas.txt")});
}

void StatSeeds() {
  // The length is given because the bytes contain zeros; without it the string would end after the
  // first byte.
  const std::string clock("\x30\x00\x00\x00\x01\x02\x00\x05", 8);
  // 65535 is the largest count that 16 bits hold.
  std::vector<StatFixtureEntry> entries{{"c:\\files\\a.zip", 3, 0x2FFFFFFF}, {"c:\\files\\b.zip", 65535, 7},
                                        {"c:\\files\\c.arj", 1, 0x30000000}};
  // One name that is in the three-entry table and one that is not.
  std::string names = "c:\\files\\a.zip\nc:\\files\\new.zip\n";
  Seed("stat_file", "three-entries", {clock, StatFileBytes(entries), names});
  Seed("stat_file", "empty-table", {clock, StatFileBytes({}), names});
  Seed("stat_file", "old-version", {clock, RawStatFile(6).EmptyBuckets(101).bytes(), names});
  Seed("stat_file", "bucket-over-50", {clock, RawStatFile().Count(51).bytes(), names});
  std::string cut = RawStatFile().Count(1).EntryWithLength(1, 2, 9, "c:\\a").bytes();
  Seed("stat_file", "cut-in-an-entry", {clock, cut, names});
  Seed("stat_file", "missing", {clock, "", names});
}

void PositionSeeds() {
  std::string remembered = EncodePositionFile(LogPosition{123, ": 21 Dec 20:03:10 MAX  DL-Z C:\\FILES\\UTIL\\FOO.ZIP"});
  // The explicit length of 4 keeps the zero bytes in front of the text.
  Seed("position_file", "remembered-line", {remembered, std::string("\x00\x00\x01\x00", 4) + "DL-Z BAR.ZIP"});
  Seed("position_file", "empty-memory", {EncodePositionFile(LogPosition{}), std::string(4, '\xff') + "x"});
  // Written number by number so that 600 can stand before a text of only 5 bytes.
  Seed("position_file", "length-too-long", {BinaryWriter().U32(5).U32(600).Bytes("short").bytes(), ""});
}

void TextSeeds() {
  Seed("control_file", "sample-bbs", {Sample("taly.ctl"), "*.TIC\nFOO*\n"});
  // Style 9 lies outside the 1 to 4 that the target demands of accepted settings.
  Seed("control_file", "refusals", {"CounterStyle 9\r\n", ""});
  // The target writes the second part to c:\exclude.txt, so the ExcludeFromList line finds it. The
  // IgnorePath line has no final backslash, which the target requires of each accepted path.
  Seed("control_file", "exclusions",
       {"CounterStyle 2\nCounterLength 4\nFArea c:\\max\\farea.dat\nExcludeFromList c:\\exclude.txt\n"
        "IgnorePath %TEMP%\\out\nTabulate 15 33\nSortBy date\nSortOrder descending\n",
        "*.TIC\n[A-C]*.ZIP\n"});
  std::string log = Sample("max/max.log");
  std::string middle = log.substr(0, log.find("DL-Z C:\\FILES\\NEWS"));
  // Searching from size - 2 passes over a newline that ends the text, so such a text is cut to its
  // last line and not to nothing.
  middle = middle.substr(middle.rfind('\n', middle.size() - 2) + 1);
  std::string position = EncodePositionFile(LogPosition{static_cast<std::uint64_t>(log.find(middle)),
                                                        middle.substr(0, middle.find('\n'))});
  // The first byte makes the target write the position file and the second sets an upload log. The
  // remaining draws are zeros.
  Seed("log_scan", "bbs-log-from-its-position", {std::string("\x01\x01", 2), log, position, "Sent\n"});
  // Only the third flag is on: no position file, no upload log, but an ignored path.
  Seed("log_scan", "mailer-log", {std::string("\x00\x00\x01", 3), Sample("binkley/binkley.log"), "", "Sending\n"});
  std::string list = Sample("files/util/FILES.BBS");
  std::string dated = Sample("lists/games.bbs");
  Seed("counter_update", "raise", {std::string("\x00\x02\x00\x00\x0e\x20", 6), list, "foo.zip"});
  Seed("counter_update", "create", {std::string("\x01\x05\x01\x00\x0e\x20\x00\x00\x00\x07", 10), list, "newtool.zip"});
  // The last three bytes are 01, which picks list type D, and 00 03, the high and low byte of a
  // count of 3.
  Seed("counter_update", "datelist", {std::string("\x02\x01\x00\x00\x0e\x20\x00\x00\x00\x01\x00\x03", 12), dated,
                                      "chess.arj"});
  // A run of stars once took exponential time in the matcher of list entries.
  std::string stars = std::string(30, '*') + "x [  1] never this one\r\n";
  // The name ends in p and the starred pattern in x, so the match has to fail, and a matcher that
  // backtracks would try every way to share the name among the stars.
  std::string longName = "a-rather-long-download-name-of-44-bytes1.zip";
  Seed("counter_update", "run-of-stars", {std::string(1, '\0'), stars + list, longName});
  Seed("init_list", "run-of-stars", {std::string(1, '\0'), stars, longName + "\nx"});
  Seed("init_list", "sample-list", {std::string("\x00\x02", 2), list, "foo.zip\nbar.zip\nnewtool.zip\n"});
  // After the columns come no description limit, no skipped lines, SortBy 2, SortOrder 1 + 2 % 2 =
  // 1 and Datelist on. In the list, both patterns with wildcards fit bar.zip, and the text ends in
  // the DOS end-of-file byte.
  Seed("init_list", "wildcards-by-date",
       {std::string("\x00\x02\x00\x00\x0e\x20\x00\x00\x02\x02\x01", 11),
        "*.zip         all the zips\r\nB?R.*  [ 12] bar\r\n-- a comment\r\n FOO.ZIP  indented\r\n\x1a",
        "bar.zip\nfoo.zip\n"});
  Seed("report_template", "sample-bbs",
       {std::string("\x09\x05\x03\x02\x01", 5), "@RANK@ @NAME@ @DLS@", "@RANK@.  @NAME@  @DLS@  @DATE@  @SIZE@",
        "HTop downloads\nP-----\nQ=====\nT Rank  File\nU(made by TALY)\nFthe end", "*.TIC",
        "c:\\files\\util\\foo.zip\nc:\\files\\news\\news1.txt\nc:\\files\\util\\bar.tic\nd:\\x.arj"});
  Seed("report_template", "run-of-stars", {"", "@NAME@", "@NAME@", "", std::string(30, '*') + "X",
                                            "c:\\files\\a-rather-long-download-name-of-44-bytes1.zip"});
  // Neither template holds a complete token, as @RANK lacks its closing @, and the pattern's
  // bracket is never closed.
  Seed("report_template", "no-tokens", {std::string("\x00\x00", 2), "plain", "@RANK", "", "[A-", "a\nb\nc"});
}

// Journals as the counting run writes them: every part, a list's text whose
// fingerprint the journal names, and one of the previous version.
void JournalSeeds() {
  const std::string list = "FOO.ZIP        [  3] Foo\r\nBAR.ZIP        [  1] Bar\r\n";
  // FOO.ZIP goes from 3 to 5, which is the tally of 2 in the journal below.
  const std::string raised = "FOO.ZIP        [  5] Foo\r\nBAR.ZIP        [  1] Bar\r\n";
  const std::string upload = "01 Feb 10:00:00 UL: OLD.ZIP (by Ann)\n";
  RunJournal journal;
  journal.runTime = 1700000000;
  journal.positions = {{"c:\\logs\\bbs.tly", std::string("\x10\0\0\0DL-Z ", 9)}};
  // Size and fingerprint are taken from the same text that the seeds pass as their last part, so
  // the journal and the log agree.
  journal.upload = JournalUpload{"c:\\up.log", upload.size(), Fnv1a64(upload), "02 Feb 18:46:26 UL: A.ZIP (by Bob)\n"};
  journal.lists = {{"c:\\files\\util\\files.bbs", "c:\\files\\util\\files.bak", FingerprintOf(list),
                    FingerprintOf(raised), {JournalTally{"foo.zip", "A", 2, "c:\\files\\util\\foo.zip", "", "", {}}},
                    LineProofOf(list, raised)}};
  journal.stats = JournalStats{"c:\\taly.sta", kNoFile, kNoFile, {}, {}};
  // Options: list as before, stat file there, position missing, upload log there and as the run found it.
  const std::string options("\x00\x00\x02\x01\x00\x01\x01", 7);
  Seed("run_journal", "every-part", {options, EncodeJournal(journal), list, "", upload});
  // With a new first line the list equals neither the old nor the raised text, so neither
  // fingerprint fits it.
  Seed("run_journal", "list-edited-since", {std::string("\x00\x00\x01", 3), EncodeJournal(journal),
                                            "NEW.ZIP        New\r\n" + raised, "", upload});
  RunJournal pending = journal;
  // 70000 does not fit in 16 bits, unlike the other tally's count.
  pending.lists[0].tallies.push_back(JournalTally{"bar.zip", "D", 70000, "", "", "", {}});
  pending.stats->later = {{"c:\\files\\util\\old.zip", 4}};
  Seed("run_journal", "pending-and-later", {std::string(1, '\x03'), EncodeJournal(pending), list, "time 1\n", ""});
  // A history part with lines on their way and days of a list done since.
  RunJournal dated = journal;
  JournalTally tally = *dated.lists[0].tallies.begin();
  tally.historyName = tally.statName;
  tally.area = "Utils";
  // The days add up to the tally's count of 2.
  tally.days = {{20807, 1}, {20808, 1}};
  dated.lists[0].tallies = JournalTallies{tally};
  const std::string history = "day\tcount\tarea\tname\n2026-12-01\t3\tUtils\tc:\\files\\util\\foo.zip\n";
  // The size and fingerprint describe the history text that is passed as the fourth part, and the
  // line to append is not yet in it.
  dated.history = JournalHistory{
      .path = "c:\\history.tsv",
      .append = JournalUpload{"c:\\history.tsv", history.size(), Fnv1a64(history),
                              "2026-12-02\t1\tUtils\tc:\\files\\util\\bar.zip\n"},
      .later = {{20809, "Utils", "c:\\files\\util\\foo.zip", 2}}};
  Seed("run_journal", "history-append", {options, EncodeJournal(dated), list, history, upload});
  // Put together field by field and not through EncodeJournal, so each value has to stand in the
  // order shown.
  std::string old = RawJournal(1600000000, 1)
                        .U32(0).U8(0)
                        .U32(1).Text("c:\\files\\util\\files.bbs").Text("").File(1, 3, 4).File(1, 5, 6)
                        .U32(1).Text("foo.zip").Text("A").U32(2).Text("c:\\files\\util\\foo.zip")
                        .U8(0)
                        .Journal();
  Seed("run_journal", "previous-version", {std::string(1, '\x01'), old, list, "", ""});
  Seed("run_journal", "empty", {"", EncodeJournal(RunJournal{}), "", "", ""});
}

void HistorySeeds() {
  const std::string header = "day\tcount\tarea\tname\n";
  Seed("history", "sample-bbs", {Sample("history.tsv"), "20813\t2\tUtils\tc:\\files\\util\\foo.zip\n"});
  // A byte order mark, CRLF ends, an empty line, days that run backwards and an empty area, all in
  // one history.
  Seed("history", "crlf-bom-unsorted", {"\xEF\xBB\xBF" + header + "2026-12-21\t1\tA\tb.zip\r\n\r\n2026-01-02\t3\t\ta.zip\r\n",
                                        "20000\t1\tA\ta.zip\n"});
  // Carriage returns doubled before a newline, alone on a line, and inside a name.
  Seed("history", "carriage-returns", {header + "2026-12-21\t1\tA\tb.zip\r\r\n\r\n2026-12-22\t1\tA\ta\rb.zip\n", ""});
  Seed("history", "damaged-count", {header + "2026-12-21\tmany\tA\tb.zip\n", ""});
  // Day 20808 from 1970-01-01 is 2026-12-21, so the addition has the day, area and name of the
  // line. One more download passes 64 bits, and the target then skips its comparison of totals.
  Seed("history", "largest-count", {header + "2026-12-21\t18446744073709551615\tA\tb.zip\n", "20808\t1\tA\tb.zip\n"});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus directory>\n");
    return 2;
  }
  // Has to come before the seed functions, which write through Seed. A relative path is taken from
  // the working directory.
  g_corpus = argv[1];
  AreaSeeds();
  StatSeeds();
  PositionSeeds();
  TextSeeds();
  JournalSeeds();
  HistorySeeds();
  return 0;
}
