// The counting run on a BBS described by Maximus's own files: farea.dat with its
// index, a Datelist area, and maxfiles.idx as the last way to place a file.
#include <gtest/gtest.h>

#include "e2e/bbs_tree.h"
#include "e2e/stat_reader.h"
#include "fixtures/maximus_files.h"

namespace taly::testing {
namespace {

// The control file names farea.dat but not farea.idx, which the run looks for as well: a test
// below removes it and expects the run to fail.
const std::string kControl =
    "CounterStyle 1\r\nCounterLength 3\r\nFArea c:\\max\\farea.dat\r\nMaxFilesIdx c:\\max\\maxfiles.idx\r\n"
    "BBSLog c:\\max\\max.log\r\nLogFile c:\\taly.log\r\nStatistics c:\\taly.sta\r\n";

struct MaximusTree : BbsTree {
  MaximusTree() {
    Write("c:\\taly.ctl", kControl);
    FareaBuilder areas;
    // News keeps its list outside its download directory, so a download from C:\FILES\NEWS has to
    // be counted in C:\LISTS\NEWS.BBS.
    areas.AddArea("Util", "C:\\FILES\\UTIL\\").AddArea("News", "C:\\FILES\\NEWS\\", "C:\\LISTS\\NEWS.BBS", 0x0040);
    areas.AddArea("Hidden", "C:\\FILES\\HIDDEN\\", "", 0x8000);
    MakeHostDirs(Host("c:\\max"));
    areas.WriteFiles(Host("c:\\max\\farea.dat"));
    // BAR.ZIP is entered with 0, and the run below counts it in Util, the first area added.
    MaxFilesBuilder().Add("BAR.ZIP", 0).WriteFile(Host("c:\\max\\maxfiles.idx"));
    Write("c:\\files\\util\\files.bbs", "FOO.ZIP [  1] Foo\r\nBAR.ZIP [  4] Bar\r\n");
    Write("c:\\lists\\news.bbs", "NEWS.TXT 12-20-26 4K [  2] News\r\n");
    Write("c:\\files\\hidden\\files.bbs", "SECRET.ZIP [  0] Secret\r\n");
  }
};

std::string Dl(const std::string& name) { return ": 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }

// Each of the four downloads is placed in a different way: FOO.ZIP by its area's directory,
// NEWS.TXT by the area's separate list, BAR.ZIP by maxfiles.idx because no area covers
// C:\INCOMING, and SECRET.ZIP by the list in its own directory.
TEST(MaximusAreas, AreaDatDatelistAndMaxfilesIdx) {
  MaximusTree tree;
  tree.Write("c:\\max\\max.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\NEWS\\NEWS.TXT") +
                                     Dl("C:\\INCOMING\\BAR.ZIP") + Dl("C:\\FILES\\HIDDEN\\SECRET.ZIP"));
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("  Incremented DLC for bar.zip by 1 to 5\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  Incremented DLC for news.txt by 1 to 3\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  Incremented DLC for secret.zip by 1 to 1\n"), std::string::npos) << r.err;  // its own dir
  EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), "FOO.ZIP [  2] Foo\r\nBAR.ZIP [  5] Bar\r\n");
  EXPECT_EQ(tree.Read("c:\\lists\\news.bbs"), "NEWS.TXT 12-20-26 4K [  3] News\r\n");
  auto totals = StatTotals(tree.Read("c:\\taly.sta").value_or(""));
  // Stops here when the stat file can't be read, since the next line dereferences the optional. A
  // missing name would read as 0 there and fail the comparison.
  ASSERT_TRUE(totals);
  EXPECT_EQ((*totals)["c:\\files\\util\\bar.zip"], 1);  // counted under its place in the area
  std::string log = tree.Read("c:\\taly.log").value_or("");
  EXPECT_NE(log.find("# "), std::string::npos);
  // The message gives the path from the BBS log, while the total above stands under the Util path.
  EXPECT_NE(log.find("TALY No FILES.BBS for \"c:\\incoming\\bar.zip\" in Area.Dat or DL dir, used Maxfiles.Idx"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("TALY No FILES.BBS for \"c:\\files\\hidden\\secret.zip\" in Area.Dat, used FILES.BBS in DL dir"),
            std::string::npos)
      << log;
}

TEST(MaximusAreas, BrokenAreaFilesEndTheRunBeforeAnyListIsTouched) {
  struct Case {
    std::string dat;
    bool removeIndex;
    bool removeMaxfiles;
    std::string message;
  };
  FareaBuilder good;
  good.AddArea("Util", "C:\\FILES\\UTIL\\");
  // Dropping the last three bytes leaves the start of the file intact, so this case gets past the
  // check that the "NOPE" case fails and ends as damage instead.
  std::string cut = good.DatBytes().substr(0, good.DatBytes().size() - 3);
  const Case cases[] = {
      {"NOPE" + good.DatBytes().substr(4), false, false, "  No valid Maximus 3.x farea.dat file!\n"},
      {cut, false, false, "  Damaged farea.dat file: "},
      {good.DatBytes(), true, false, "  Couldn't open farea.dat/farea.idx!\n: "},
      {good.DatBytes(), false, true, "  Couldn't open maxfiles.idx: "},
  };
  for (const Case& c : cases) {
    MaximusTree tree;
    // With a countable download waiting, an unchanged list shows that the run stopped in time, not
    // that it had nothing to do.
    tree.Write("c:\\max\\max.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP"));
    // Replaces only farea.dat; the index stays the one written for the constructor's three areas.
    tree.Write("c:\\max\\farea.dat", c.dat);
    if (c.removeIndex) std::remove(tree.Host("c:\\max\\farea.idx").c_str());
    if (c.removeMaxfiles) std::remove(tree.Host("c:\\max\\maxfiles.idx").c_str());
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), "FOO.ZIP [  1] Foo\r\nBAR.ZIP [  4] Bar\r\n");
    // A position file left by a failed run could make the next one pass over a download that was
    // never counted.
    EXPECT_FALSE(tree.Exists("c:\\max\\max.tly"));
    EXPECT_FALSE(tree.Exists("c:\\taly.sta"));
  }
}

}  // namespace
}  // namespace taly::testing
