// A log whose position file cannot be written, end to end: the run says so and
// why, leaves that log for later, and the first run that can remember the log's
// position counts its downloads once.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/bbs_tree.h"

namespace taly::testing {
namespace {

const std::string kControl =
    "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\n"
    "BBSLog c:\\logs\\bbs.log\r\nMailerLog c:\\logs\\mailer.log\r\nMailerString Sending\r\n"
    "LogFile c:\\taly.log\r\n";

std::string Dl(const std::string& name) { return ": 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }
std::string Sending(const std::string& name) { return "+ 21 Dec 21:10:02 BINK Sending " + name + "\r\n"; }

std::string List(int foo, int chess) {
  char bytes[80];
  std::snprintf(bytes, sizeof bytes, "FOO.ZIP        [%3d] Foo\r\nCHESS.ARJ      [%3d] Chess\r\n", foo, chess);
  return bytes;
}

// The level character of the activity log line that holds message, or '-'.
char LevelOf(const std::string& log, const std::string& message) {
  std::size_t at = log.find(message);
  if (at == std::string::npos) return '-';
  std::size_t start = log.rfind('\n', at);
  return log[start == std::string::npos ? 0 : start + 1];
}

// A log emptied (or left with blank lines only) and read by a run: its position
// file remembers that nothing was there, so a line written later, even the very
// line remembered before at the very same offset, is counted.
TEST(PositionFile, AnEmptiedLogIsRememberedAsEmptySoALaterIdenticalLineCounts) {
  const std::string foo = Dl("C:\\FILES\\UTIL\\FOO.ZIP");
  for (const std::string& emptied : {std::string(), std::string("\r\n   \r\n\r\n")}) {
    BbsTree tree;
    tree.Write("c:\\taly.ctl", kControl);
    tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
    tree.Write("c:\\files\\util\\files.bbs", List(3, 7));
    tree.Write("c:\\logs\\mailer.log", "");
    tree.Write("c:\\logs\\bbs.log", foo);
    EXPECT_EQ(tree.RunWithControl().exitCode, 0);
    EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), List(4, 7));
    tree.Write("c:\\logs\\bbs.log", emptied);
    EXPECT_EQ(tree.RunWithControl().exitCode, 0);
    EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), List(4, 7));
    tree.Write("c:\\logs\\bbs.log", foo);
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("  Incremented DLC for foo.zip by 1 to 5\n"), std::string::npos) << r.err;
    EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), List(5, 7)) << emptied.size() << " bytes left in the log";
  }
}

// A directory where bbs.log's position file belongs. Without /f the position
// file cannot even be read; a forced scan, which does not read it, must still
// find out before counting that it cannot be written.
TEST(PositionFile, LogThatCannotBeRememberedIsCountedOnceByALaterRun) {
  BbsTree tree;
  tree.Write("c:\\taly.ctl", kControl);
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
  tree.Write("c:\\files\\util\\files.bbs", List(3, 7));
  tree.Write("c:\\logs\\bbs.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\UTIL\\FOO.ZIP"));
  tree.Write("c:\\logs\\mailer.log", Sending("C:\\FILES\\UTIL\\CHESS.ARJ"));
  MakeHostDirs(tree.Host("c:\\logs\\bbs.tly"));

  ProgramResult refused = tree.RunWithControl({"/f"});
  EXPECT_EQ(refused.exitCode, 0);
  const std::string line = "\xfe Parsing c:\\logs\\bbs.log position file c:\\logs\\bbs.tly can't be written (";
  std::size_t at = refused.err.find(line);
  ASSERT_NE(at, std::string::npos) << refused.err;
  std::size_t end = refused.err.find("), skipped\n\xfe Parsing c:\\logs\\mailer.log 1 files\n", at);
  ASSERT_NE(end, std::string::npos) << refused.err;
  EXPECT_GT(end, at + line.size()) << "the system's reason is missing";
  std::string log = tree.Read("c:\\taly.log").value_or("");
  EXPECT_EQ(LevelOf(log, "TALY Couldn't write position file c:\\logs\\bbs.tly, rc="), '!') << log;
  EXPECT_NE(log.find(" - c:\\logs\\bbs.log skipped"), std::string::npos) << log;
  EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), List(3, 8));
  EXPECT_TRUE(std::filesystem::is_directory(tree.Host("c:\\logs\\bbs.tly")));

  std::filesystem::remove(tree.Host("c:\\logs\\bbs.tly"));
  ProgramResult counted = tree.RunWithControl();
  EXPECT_EQ(counted.exitCode, 0);
  EXPECT_NE(counted.err.find("\xfe Parsing c:\\logs\\bbs.log 2 files\n\xfe Parsing c:\\logs\\mailer.log 0 files\n"),
            std::string::npos)
      << counted.err;
  EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), List(5, 8));

  ProgramResult again = tree.RunWithControl();
  EXPECT_NE(again.err.find("\xfe Nothing to do!\n"), std::string::npos) << again.err;
  EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), List(5, 8));
}

}  // namespace
}  // namespace taly::testing
