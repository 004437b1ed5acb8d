// Lists and logs as real BBSes have them: box art, description continuations,
// tabs, path entries, bare line feeds and end-of-file marks in the lists; the
// mailer's own log format with a .tic at its head; paths relative to the BBS.
#include <gtest/gtest.h>

#include <map>

#include "e2e/bbs_tree.h"
#include "e2e/stat_reader.h"
#include "fixtures/maximus_files.h"

namespace taly::testing {
namespace {

const std::string kControl =
    "CounterStyle 1\r\nCounterLength 3\r\nFArea c:\\max\\farea.dat\r\nMaxFilesIdx c:\\max\\maxfiles.idx\r\n"
    "BBSLog c:\\max\\max.log\r\nMailerLog c:\\binkd\\binkd.log\r\nMailerString sent:\r\nIgnoreTic Yes\r\n"
    "Statistics c:\\taly.sta\r\n";

// A CP437 list: a box-art header, entries with size and date, a tab entry, a path
// entry, continuation lines (one a sign-off ending in a backslash), descriptions
// ending in a backslash, and an end-of-file mark.
const std::string kUtilHead =
    "\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb\r\n"
    "\xba Utilities  \xba\r\n"
    "\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbc\r\n";
const std::string kFoo = "FOO.ZIP     107961 12-20-26  Foo, a small utility";
const std::string kFooMore = "                             /\\oo/\\ \r\n"
                             "                             | unpack to C:\\UTIL\\\r\n";
const std::string kLha = "LHA213.EXE\tLHA 2.13 archiver";
const std::string kLhaMore = "+ for DOS and OS/2\r\n-------------------\r\n";
const std::string kBar = " Bar: unpack to C:\\UTIL\\";
const std::string kOld = "C:\\ARCHIVE\\OLDPKZ.EXE  ";
const std::string kUtilList = kUtilHead + kFoo + "\r\n" + kFooMore + kLha + "\r\n" + kLhaMore + "BAR.ZIP [  4]" +
                              kBar + "\r\n" + kOld + "Old PKZIP\r\n\x1a";
// A CP866 list with bare line feeds and a name without extension.
const std::string kNewsText = "\x8d\xae\xa2\xae\xe1\xe2\xa8 \xad\xa5\xa4\xa5\xab\xa8\n \xa2\xe2\xae\xe0\xa0\xef\n";
const std::string kNewsList = "NEWS\t" + kNewsText;

std::string Dl(const std::string& name) { return "= 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }
std::string Sent(const std::string& name) {
  return "+ 21 Dec 21:10:40 [1234] sent: " + name + " (107961, 2841.08 CPS, 2:5020/1@fidonet)\r\n";
}
std::string Sending(const std::string& line) { return "  21 Dec 21:10:38 [1234] sending " + line + "\r\n"; }

struct RealTree : BbsTree {
  RealTree() {
    Write("c:\\taly.ctl", kControl);
    FareaBuilder areas;
    areas.AddArea("Util", "C:\\FILES\\UTIL\\").AddArea("News", "C:\\FILES\\NEWS\\");
    MakeHostDirs(Host("c:\\max"));
    areas.WriteFiles(Host("c:\\max\\farea.dat"));
    MaxFilesBuilder().Add("OLDPKZ.EXE", 0).WriteFile(Host("c:\\max\\maxfiles.idx"));
    Write("c:\\files\\util\\FILES.BBS", kUtilList);
    Write("c:\\files\\news\\files.bbs", kNewsList);
  }
};

TEST(RealLists, ACountingRunChangesOnlyTheCountersItRaisesOrCreates) {
  RealTree tree;
  // The BBS log ends with BAR.ZIP and binkd's log begins with a .tic: the two
  // never pair. binkd's "sending" lines start (or resume) a send; only "sent:"
  // says it went through.
  tree.Write("c:\\max\\max.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\UTIL\\LHA213.EXE") +
                                     Dl("C:\\ARCHIVE\\OLDPKZ.EXE") + Dl("C:\\FILES\\NEWS\\NEWS") +
                                     Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\UTIL\\BAR.ZIP"));
  tree.Write("c:\\binkd\\binkd.log",
             Sent("C:\\FILES\\UTIL\\OTHER.TIC") + Sending("C:\\FILES\\UTIL\\FOO.ZIP as FOO.ZIP (107961)") +
                 Sent("C:\\FILES\\UTIL\\FOO.ZIP") + Sending("C:\\FILES\\UTIL\\LHA213.EXE as LHA213.EXE (5120)") +
                 Sending("C:\\FILES\\UTIL\\LHA213.EXE as LHA213.EXE (5120) from 4096") +
                 Sent("C:\\FILES\\UTIL\\LHA213.EXE"));
  ProgramResult r = tree.RunWithControl();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("\xfe Parsing c:\\max\\max.log 6 files\n\xfe Parsing c:\\binkd\\binkd.log 2 files\n"),
            std::string::npos)
      << r.err;
  for (const char* line : {"  Incremented DLC for bar.zip by 1 to 5\n", "  No existing DLC for foo.zip, created new one!\n",
                           "  No existing DLC for lha213.exe, created new one!\n",
                           "  No existing DLC for oldpkz.exe, created new one!\n",
                           "  No existing DLC for news, created new one!\n"}) {
    EXPECT_NE(r.err.find(line), std::string::npos) << line << r.err;
  }
  EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS"),
            kUtilHead + "FOO.ZIP       [  3] 107961 12-20-26  Foo, a small utility\r\n" + kFooMore +
                "LHA213.EXE\t   [  2] LHA 2.13 archiver\r\n" + kLhaMore + "BAR.ZIP [  5]" + kBar + "\r\n" + kOld +
                "[  1] Old PKZIP\r\n\x1a");
  // One rewrite per list: the backup holds the list as it was before the run.
  EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BAK"), kUtilList);
  EXPECT_EQ(tree.Read("c:\\files\\news\\files.bbs"), "NEWS\t         [  1] " + kNewsText);
  auto totals = StatTotals(tree.Read("c:\\taly.sta").value_or(""));
  ASSERT_TRUE(totals);
  EXPECT_EQ((*totals)["c:\\files\\util\\foo.zip"], 3);
  EXPECT_EQ((*totals)["c:\\files\\util\\bar.zip"], 1);
  EXPECT_EQ((*totals)["c:\\archive\\oldpkz.exe"], 1);  // where the path entry says it is
  EXPECT_EQ(totals->count("c:\\files\\util\\oldpkz.exe"), 0u);
}

// A path entry's file has one statistics name, its path: the initialisation seeds
// it there, and a counting run adds to it there, whichever directory the list's
// area has.
TEST(RealLists, APathEntryIsSeededAndCountedUnderItsPath) {
  RealTree tree;
  tree.Write("c:\\files\\util\\FILES.BBS", "FOO.ZIP [  2] Foo\r\nC:\\ARCHIVE\\OLDPKZ.EXE [  5] Old PKZIP\r\n");
  ProgramResult init = tree.RunWithControl({"/i", "Util"});
  ASSERT_EQ(init.exitCode, 0) << init.err;
  auto seeded = StatTotals(tree.Read("c:\\taly.sta").value_or(""));
  ASSERT_TRUE(seeded);
  EXPECT_EQ(*seeded, (std::map<std::string, std::uint16_t>{{"c:\\archive\\oldpkz.exe", 5},
                                                             {"c:\\files\\util\\foo.zip", 2}}));
  tree.Write("c:\\max\\max.log", Dl("C:\\ARCHIVE\\OLDPKZ.EXE") + Dl("C:\\FILES\\UTIL\\FOO.ZIP"));
  tree.Write("c:\\binkd\\binkd.log", "");
  ProgramResult r = tree.RunWithControl();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("  Incremented DLC for oldpkz.exe by 1 to 6\n"), std::string::npos) << r.err;
  auto totals = StatTotals(tree.Read("c:\\taly.sta").value_or(""));
  ASSERT_TRUE(totals);
  EXPECT_EQ(*totals, (std::map<std::string, std::uint16_t>{{"c:\\archive\\oldpkz.exe", 6},
                                                            {"c:\\files\\util\\foo.zip", 3}}));
}

// The history names a path entry's file as the statistics do: by its path.
TEST(RealLists, APathEntryIsRecordedInTheHistoryUnderItsPath) {
  RealTree tree;
  tree.Write("c:\\taly.ctl", tree.Read("c:\\taly.ctl").value_or("") + "History c:\\history.tsv\r\n");
  tree.Write("c:\\files\\util\\FILES.BBS", "C:\\ARCHIVE\\OLDPKZ.EXE [  5] Old PKZIP\r\n");
  tree.Write("c:\\max\\max.log", Dl("C:\\ARCHIVE\\OLDPKZ.EXE"));
  tree.Write("c:\\binkd\\binkd.log", "");
  ProgramResult r = tree.RunWithControl();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string history = tree.Read("c:\\history.tsv").value_or("");
  EXPECT_NE(history.find("\tc:\\archive\\oldpkz.exe\n"), std::string::npos) << history;
  EXPECT_EQ(history.find("c:\\files\\util\\oldpkz.exe"), std::string::npos) << history;
}

TEST(RealLists, TheInitialisationRunLeavesCommentsAndKeepsLineEnds) {
  RealTree tree;
  ProgramResult r = tree.RunWithControl({"/i", "*"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS"),
            kUtilHead + "FOO.ZIP       [  0] 107961 12-20-26  Foo, a small utility\r\n" + kFooMore +
                "LHA213.EXE\t   [  0] LHA 2.13 archiver\r\n" + kLhaMore + "BAR.ZIP       [  4]" + kBar + "\r\n" +
                // past the column, a fresh field stands one blank after the name, where the next run keeps it
                "C:\\ARCHIVE\\OLDPKZ.EXE [  0] Old PKZIP\r\n\x1a");
  EXPECT_EQ(tree.Read("c:\\files\\news\\files.bbs"), "NEWS\t         [  0] " + kNewsText);
}

// The BBS writes some paths relative to its own directory ("File\Uncheck"); run
// from elsewhere, the console says which directory they were taken from.
TEST(RealLists, RelativePathsAreTakenFromTheCurrentDirectory) {
  BbsTree tree;
  tree.Write("c:\\taly.ctl",
             "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nBBSLog c:\\max.log\r\n"
             "BBSLog log\\missing.log\r\n");
  tree.Write("c:\\areas.txt", "Uncheck file\\uncheck\r\nOther file\\other\r\n");
  tree.Write("c:\\max.log", Dl("File\\Uncheck\\NEW.ZIP") + Dl("File\\Other\\OLD.ZIP"));
  tree.Write("c:\\file\\uncheck\\files.bbs", "NEW.ZIP [  1] New\r\n");
  ProgramResult r = tree.RunWithControl();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string root = tree.Host("c:\\");
  root.pop_back();
  std::string here = root.substr(root.find_last_of("/\\") + 1);
  EXPECT_NE(r.err.find("\xfe Parsing log\\missing.log unable to open (relative to "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  Couldn't open file\\other\\files.bbs (relative to "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(here + "), skipped!\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  Incremented DLC for new.zip by 1 to 2\n"), std::string::npos) << r.err;
  EXPECT_EQ(tree.Read("c:\\file\\uncheck\\files.bbs"), "NEW.ZIP [  2] New\r\n");
}

}  // namespace
}  // namespace taly::testing
