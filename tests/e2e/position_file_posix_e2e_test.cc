// A log whose position file can never be made, end to end on a POSIX host: its
// name fits the file system, but the temporary name beside it does not. Every
// run says so, and no run counts the log's downloads, where each run used to
// count the whole log again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "e2e/bbs_tree.h"

namespace taly::testing {
namespace {

TEST(PositionFile, LogThatCanNeverBeRememberedIsNeverCountedAgain) {
  BbsTree tree;
  long nameMax = ::pathconf(tree.Host("c:\\").c_str(), _PC_NAME_MAX);
  ASSERT_GT(nameMax, 20);
  // The position file's name takes nameMax - 7 bytes; its temporary ".<name>.XXXXXX" one more than fits.
  std::string stem(static_cast<std::size_t>(nameMax) - 11, 'l');
  std::string logPath = "c:\\" + stem + ".log";
  tree.Write("c:\\taly.ctl", "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nBBSLog " + logPath +
                                 "\r\nLogFile c:\\taly.log\r\n");
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
  tree.Write("c:\\files\\util\\files.bbs", "FOO.ZIP        [  3] Foo\r\n");
  tree.Write(logPath, ": 21 Dec 20:03:10 MAX  DL-Z C:\\FILES\\UTIL\\FOO.ZIP\r\n");

  for (int run = 0; run < 2; ++run) {
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("\xfe Parsing " + logPath + " position file c:\\" + stem +
                         ".tly can't be written (File name too long), skipped\n\xfe Nothing to do!\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), "FOO.ZIP        [  3] Foo\r\n") << "run " << run;
    EXPECT_EQ(HostDirectoryNames(tree.Host("c:\\")).size(), 5u) << "a trial file was left behind";
  }
}

}  // namespace
}  // namespace taly::testing
