// Every failure names its file, as the control file wrote it and as the host
// path, and the system's reason, in its exact lines: one table of the failures
// of the three runs. The host's own texts for the reasons are POSIX's.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "e2e/bbs_tree.h"
#include "fixtures/maximus_files.h"

namespace taly::testing {
namespace {

// The settings every case starts from; the case's own control lines follow them. BBSLog names the
// log that UsualTree writes, so a run that meets no fault has two downloads to count.
const std::string kBase = "CounterStyle 1\r\nCounterLength 3\r\nBBSLog c:\\logs\\bbs.log\r\n";
const std::string kAreas = "AsciiAreaFile c:\\areas.txt\r\n";

std::string Dl(const std::string& name) { return ": 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }

// setUp lays out the tree with its fault, then the run's console text is searched for what lines
// returns. Both are functions because each case gets its own tree, whose host paths are not known
// when the table is built.
struct FailureCase {
  const char* what;
  std::string control;                                           // after kBase
  std::function<void(BbsTree&)> setUp;                           // the tree's fault
  std::vector<std::string> arguments;
  int exitCode;
  std::function<std::string(const BbsTree&)> lines;              // what stands on the console, exactly
};

// A directory standing where a file is expected fails with EISDIR whatever rights the test runs
// with, while permission bits would not stop root. A file already there has to be removed first,
// since no directory can be made under its name.
void MakeDirectory(const BbsTree& tree, const std::string& dosPath) { std::filesystem::create_directories(tree.Host(dosPath)); }

// A tree that works: one area, a list holding both files with the counters 3 and 1, and a log that
// downloads each once. The cases call it first and then break something, so that the run gets as
// far as that fault.
void UsualTree(BbsTree& tree) {
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
  tree.Write("c:\\files\\util\\FILES.BBS", "FOO.ZIP        [  3] Foo\r\nBAR.ZIP        [  1] Bar\r\n");
  tree.Write("c:\\logs\\bbs.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\UTIL\\BAR.ZIP"));
}

TEST(FailureMessages, EachNamesTheFileBothWaysAndTheReason) {
#ifdef _WIN32
  GTEST_SKIP() << "the reasons are the POSIX host's texts";
#endif
  // strerror may reuse its buffer at the next call, so each text is copied into a string at once.
  // The lambdas below hold references to these strings, which therefore stand before the table and
  // outlive it.
  const std::string enoent = std::strerror(ENOENT);
  const std::string eisdir = std::strerror(EISDIR);
  const std::vector<FailureCase> cases = {
      {"an activity log on a drive that is not mapped", kAreas + "LogFile d:\\taly.log\r\n", UsualTree, {}, 1,
       [](const BbsTree&) {
         // No directory stands for D:, so there is no host path to print; the message names the
         // variable to set instead.
         return "  Error opening log file!\n  (d:\\taly.log: drive D: is not mapped (set TALY_DRIVE_D to the directory "
                "that stands for it))\n";
       }},
      {"an upload log that is a directory", kAreas + "UploadLog c:\\uploads\r\n",
       [](BbsTree& t) {
         UsualTree(t);
         MakeDirectory(t, "c:\\uploads");
       },
       {}, 1,
       [&](const BbsTree& t) {
         return "  Error opening upload log file: c:\\uploads (" + t.Host("c:\\uploads") + "): " + eisdir + "\n";
       }},
      {"farea.dat without its farea.idx", "FArea c:\\max\\farea.dat\r\n",
       [](BbsTree& t) {
         UsualTree(t);
         t.Write("c:\\max\\farea.dat", FareaBuilder().AddArea("Util", "C:\\FILES\\UTIL\\").DatBytes());
       },
       {}, 1,
       [&](const BbsTree& t) {
         // The control file names farea.dat alone, yet the message has to name the index beside
         // it, which is the file that is missing.
         return "  Couldn't open farea.dat/farea.idx!\n: c:\\max\\farea.idx (" + t.Host("c:\\max\\farea.idx") +
                "): " + enoent + "\n";
       }},
      {"a missing ascii area file", kAreas, [](BbsTree& t) {
         UsualTree(t);
         std::filesystem::remove(t.Host("c:\\areas.txt"));
       },
       {}, 1,
       [&](const BbsTree& t) {
         return "  Couldn't open ascii area file!\n: c:\\areas.txt (" + t.Host("c:\\areas.txt") + "): " + enoent + "\n";
       }},
      {"a missing maxfiles.idx", "FArea c:\\max\\farea.dat\r\nMaxFilesIdx c:\\max\\maxfiles.idx\r\n",
       [](BbsTree& t) {
         // Both files come from one builder, so data and index agree and the run gets past them to
         // maxfiles.idx.
         UsualTree(t);
         FareaBuilder areas;
         areas.AddArea("Util", "C:\\FILES\\UTIL\\");
         t.Write("c:\\max\\farea.dat", areas.DatBytes());
         t.Write("c:\\max\\farea.idx", areas.IdxBytes());
       },
       {}, 1,
       [&](const BbsTree& t) {
         return "  Couldn't open maxfiles.idx: c:\\max\\maxfiles.idx (" + t.Host("c:\\max\\maxfiles.idx") + "): " +
                enoent + "\n";
       }},
      {"a missing log", kAreas + "MailerLog c:\\logs\\none.log\r\n", UsualTree, {}, 0,
       [&](const BbsTree& t) {
         return "\xfe Parsing c:\\logs\\none.log unable to open, skipped\n  (c:\\logs\\none.log (" +
                t.Host("c:\\logs\\none.log") + "): " + enoent + ")\n";
       }},
      {"a position file that is a directory", kAreas,
       [](BbsTree& t) {
         UsualTree(t);
         // No setting names this file: the position file has the log's path with .tly in place of
         // .log.
         MakeDirectory(t, "c:\\logs\\bbs.tly");
       },
       {}, 0,
       [&](const BbsTree& t) {
         return "\xfe Parsing c:\\logs\\bbs.log position file c:\\logs\\bbs.tly can't be read (" +
                t.Host("c:\\logs\\bbs.tly") + ": " + eisdir + "), skipped\n";
       }},
      {"a list that is a directory, raised twice: one line", kAreas,
       [](BbsTree& t) {
         UsualTree(t);
         std::filesystem::remove(t.Host("c:\\files\\util\\FILES.BBS"));
         MakeDirectory(t, "c:\\files\\util\\FILES.BBS");
       },
       {}, 0,
       [&](const BbsTree& t) {
         // The expected text runs on to the closing line, so a second report of the same fault in
         // between would break the match.
         return "\xfe Scanning FILES.BBS\n  Couldn't open c:\\files\\util\\files.bbs, skipped!\n"
                "  (c:\\files\\util\\files.bbs (" + t.Host("c:\\files\\util\\FILES.BBS") + "): " + eisdir + ")\n"
                "\xfe Cleaning up, done!\n";
       }},
      {"a backup name that is a directory: the backup is named", kAreas,
       [](BbsTree& t) {
         UsualTree(t);
         MakeDirectory(t, "c:\\files\\util\\FILES.BAK");
       },
       {}, 0,
       [&](const BbsTree& t) {
         // The text ends in the middle of the line that follows the message, because the rest of
         // that line is not compared.
         return "\xfe Scanning FILES.BBS\n  Couldn't write c:\\files\\util\\files.bbs (" +
                t.Host("c:\\files\\util\\FILES.BBS") + ": the backup " + t.Host("c:\\files\\util\\FILES.BAK") + ": " + eisdir +
                "), skipped until the next run!\n\xfe Work of the run of ";
       }},
      {"/i over a list that is a directory", kAreas,
       [](BbsTree& t) {
         UsualTree(t);
         std::filesystem::remove(t.Host("c:\\files\\util\\FILES.BBS"));
         MakeDirectory(t, "c:\\files\\util\\FILES.BBS");
       },
       {"/i", "*"}, 0,
       [&](const BbsTree& t) {
         return "  Couldn't open c:\\files\\util\\files.bbs, file area skipped!\n  (c:\\files\\util\\files.bbs (" +
                t.Host("c:\\files\\util\\FILES.BBS") + "): " + eisdir + ")\n";
       }},
      {"/i with statistics that cannot be written ends with 1", kAreas + "Statistics c:\\nodir\\taly.sta\r\n",
       UsualTree, {"/i", "*"}, 1,
       [&](const BbsTree& t) {
         return "\xfe Writing statistics...\n  Error writing statistics!\n  (c:\\nodir\\taly.sta (" +
                t.Host("c:\\nodir\\taly.sta") + "): " + enoent + ")\n";
       }},
      {"a report output that cannot be written",
       kAreas + "Statistics c:\\taly.sta\r\nTextLine @NAME@\r\nTextOut c:\\nodir\\top.txt\r\n",
       [](BbsTree& t) {
         UsualTree(t);
         // Without that file /s would stop with a stat file error before it came to the output
         // under test.
         t.RunWithControl();  // a counting run makes the stat file
       },
       {"/s"}, 1,
       [&](const BbsTree& t) {
         return "  Couldn't write text output file: c:\\nodir\\top.txt (" + t.Host("c:\\nodir\\top.txt") + "): " +
                enoent + "\n";
       }},
      {"a Recent output that cannot be written is named",
       kAreas + "History c:\\history.tsv\r\nTextLine @NAME@\r\nTextOut c:\\top.txt\r\n"
                "RecentTextOut c:\\nodir\\week.txt\r\n",
       UsualTree, {"/s"}, 1,
       [&](const BbsTree& t) {
         // The Recent and Month outputs share this message, so the path is what tells which one
         // failed; c:\top.txt can be written.
         return "  Couldn't write a Recent or Month output file: c:\\nodir\\week.txt (" + t.Host("c:\\nodir\\week.txt") +
                "): " + enoent + "\n";
       }},
      {"a history that cannot be read is named",
       kAreas + "History c:\\history\r\nTextLine @NAME@\r\nTextOut c:\\top.txt\r\n",
       [](BbsTree& t) {
         UsualTree(t);
         MakeDirectory(t, "c:\\history");
       },
       {"/s"}, 1,
       [&](const BbsTree& t) {
         return "  Error reading from the history: c:\\history (" + t.Host("c:\\history") + "): " + eisdir + "\n";
       }},
  };
  for (const FailureCase& c : cases) {
    BbsTree tree;
    // The control file has to be there before setUp, because one case runs the program from within
    // its setUp.
    tree.Write("c:\\taly.ctl", kBase + c.control);
    c.setUp(tree);
    ProgramResult r = tree.RunWithControl(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
    // The expected lines may stand anywhere in the console text. EXPECT lets the remaining cases
    // run after one fails, and what tells which case it was.
    EXPECT_NE(r.err.find(c.lines(tree)), std::string::npos) << c.what << "\nexpected:\n" << c.lines(tree) << "in:\n" << r.err;
  }
}

}  // namespace
}  // namespace taly::testing
