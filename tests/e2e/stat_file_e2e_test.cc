// The statistics file across runs, end to end: runs that count nothing keep no
// copies of a damaged or foreign stat file, and the first run that counts
// replaces it with a sound one, keeping one copy of a damaged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "e2e/bbs_tree.h"
#include "e2e/stat_reader.h"
#include "fixtures/stat_file.h"
#include "lists/text_case.h"

namespace taly::testing {
namespace {

const std::string kControl =
    "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\n"
    "BBSLog c:\\logs\\bbs.log\r\nLogFile c:\\taly.log\r\nStatistics c:\\taly.sta\r\n";
const std::string kFoo = "c:\\files\\util\\foo.zip";
const std::string kBar = "c:\\files\\util\\bar.zip";

std::string Dl(const std::string& name) { return ": 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }

// The copies of the stat file beside it: taly.bad and taly.b01 to taly.b99.
std::vector<std::string> CopiesBeside(const BbsTree& tree) {
  std::vector<std::string> copies;
  for (const std::string& name : HostDirectoryNames(tree.Host("c:\\")))
    if (ToLowerAscii(name).rfind("taly.b", 0) == 0) copies.push_back(name);
  return copies;
}

TEST(StatFileAcrossRuns, QuietRunsKeepNoCopiesAndTheNextCountingRunReplacesTheFile) {
  const std::string sound = StatFileBytes({{kFoo, 10, 1000}, {kBar, 4, 1000}});
  // Cut inside the later entry, so that the earlier one is whole.
  const std::size_t later = std::max(sound.find(kFoo), sound.find(kBar));
  const std::string cut = sound.substr(0, later + 3);
  const std::map<std::string, std::uint16_t> afterCut =
      sound.find(kFoo) < later ? std::map<std::string, std::uint16_t>{{kFoo, 11}}
                               : std::map<std::string, std::uint16_t>{{kBar, 4}, {kFoo, 1}};
  const std::string oldFile = "  Incompatible/old stat file - creating new one\n";
  const std::string damaged = "  Damaged stat file (file ends early at byte " + std::to_string(cut.size()) +
                              ") - continuing with the entries before the damage\n";
  struct Case {
    const char* what;
    std::string statBytes;
    std::string readMessage;  // after "Reading statistics..."
    std::map<std::string, std::uint16_t> totals;  // after one download of foo.zip
    bool copiedBefore;   // taly.bad already holds these bytes (a replacement failed after the copy)
    std::string copied;  // what the counting run says of the copy, empty for no copy
  } cases[] = {
      {"empty", "", oldFile, {{kFoo, 1}}, false, ""},
      {"shorter than its version", std::string("\x07\0\0", 3), oldFile, {{kFoo, 1}}, false, ""},
      {"cut short", cut, damaged, afterCut, false, "kept as"},
      {"cut short and copied before", cut, damaged, afterCut, true, "already kept as"},
  };
  for (const Case& c : cases) {
    BbsTree tree;
    tree.Write("c:\\taly.ctl", kControl);
    tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
    tree.Write("c:\\files\\util\\FILES.BBS", "FOO.ZIP        [  3] Foo\r\n");
    tree.Write("c:\\logs\\bbs.log", "");
    tree.Write("c:\\taly.sta", c.statBytes);
    if (c.copiedBefore) tree.Write("c:\\taly.bad", c.statBytes);
    const std::vector<std::string> before = CopiesBeside(tree);
    for (int run = 1; run <= 5; ++run) {
      ProgramResult quiet = tree.RunWithControl();
      EXPECT_EQ(quiet.exitCode, 0) << c.what;
      EXPECT_EQ(quiet.err, "\xfe Reading config...\n\xfe Reading statistics...\n" + c.readMessage +
                               "\xfe Parsing c:\\logs\\bbs.log 0 files\n\xfe Nothing to do!\n\n")
          << c.what << ", quiet run " << run;
      EXPECT_EQ(CopiesBeside(tree), before) << c.what << ", quiet run " << run;
      EXPECT_EQ(tree.Read("c:\\taly.sta"), c.statBytes) << c.what << ", quiet run " << run;
    }

    tree.Write("c:\\logs\\bbs.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP"));
    ProgramResult counting = tree.RunWithControl();
    EXPECT_EQ(counting.exitCode, 0) << c.what;
    EXPECT_NE(counting.err.find("\xfe Reading statistics...\n" + c.readMessage), std::string::npos) << counting.err;
    EXPECT_NE(counting.err.find("  Incremented DLC for foo.zip by 1 to 4\n\xfe Writing statistics...\n"),
              std::string::npos)
        << counting.err;
    EXPECT_EQ(StatTotals(tree.Read("c:\\taly.sta").value_or("")), c.totals) << c.what;
    const std::vector<std::string> copies =
        c.copied.empty() ? std::vector<std::string>{} : std::vector<std::string>{"taly.bad"};
    EXPECT_EQ(CopiesBeside(tree), copies) << c.what;
    if (!c.copied.empty()) {
      EXPECT_EQ(tree.Read("c:\\taly.bad"), c.statBytes) << c.what;
      EXPECT_NE(counting.err.find("\xfe Writing statistics...\n  Damaged stat file " + c.copied + " c:\\taly.bad\n"),
                std::string::npos)
          << counting.err;
      std::string log = tree.Read("c:\\taly.log").value_or("");
      std::size_t line =
          log.find("TALY Damaged stat file c:\\taly.sta " + c.copied + " c:\\taly.bad" + PlatformText("\n"));
      ASSERT_NE(line, std::string::npos) << log;
      EXPECT_EQ(log[log.rfind('\n', line) + 1], '#') << log;  // a warning
    }

    // The file now is sound: the next run reads it without a word and adds to it.
    tree.Write("c:\\logs\\bbs.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\UTIL\\FOO.ZIP"));
    ProgramResult next = tree.RunWithControl();
    EXPECT_EQ(next.err.rfind("\xfe Reading config...\n\xfe Reading statistics...\n\xfe Parsing c:\\logs\\bbs.log 1 files\n", 0),
              0u)
        << next.err;
    std::map<std::string, std::uint16_t> totals = c.totals;
    ++totals[kFoo];
    EXPECT_EQ(StatTotals(tree.Read("c:\\taly.sta").value_or("")), totals) << c.what;
    EXPECT_EQ(CopiesBeside(tree), copies) << c.what;
  }
}

}  // namespace
}  // namespace taly::testing
