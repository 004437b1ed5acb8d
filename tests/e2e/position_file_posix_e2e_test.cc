// A log whose name is as long as a POSIX file system takes, end to end: the
// temporary name of its position file is cut to fit, so the log is remembered
// like any other and its downloads are counted once, where a temporary name one
// byte too long used to make every run count the whole log again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "e2e/bbs_tree.h"

namespace taly::testing {
namespace {

TEST(PositionFile, LogWithTheLongestNameIsRememberedAndCountedOnce) {
  BbsTree tree;
  long nameMax = ::pathconf(tree.Host("c:\\").c_str(), _PC_NAME_MAX);
  ASSERT_GT(nameMax, 20);
  // The log's and the position file's names take nameMax bytes each.
  std::string stem(static_cast<std::size_t>(nameMax) - 4, 'l');
  std::string logPath = "c:\\" + stem + ".log";
  tree.Write("c:\\taly.ctl", "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nBBSLog " + logPath +
                                 "\r\nLogFile c:\\taly.log\r\n");
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
  tree.Write("c:\\files\\util\\files.bbs", "FOO.ZIP        [  3] Foo\r\n");
  tree.Write(logPath, ": 21 Dec 20:03:10 MAX  DL-Z C:\\FILES\\UTIL\\FOO.ZIP\r\n");

  for (int run = 0; run < 2; ++run) {
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.find("can't be written"), std::string::npos) << r.err;
    EXPECT_EQ(tree.Read("c:\\files\\util\\files.bbs"), "FOO.ZIP        [  4] Foo\r\n") << "run " << run;
    EXPECT_TRUE(tree.Read("c:\\" + stem + ".tly").has_value()) << "run " << run;
    EXPECT_EQ(HostDirectoryNames(tree.Host("c:\\")).size(), 6u) << "a temporary file was left behind";
  }
}

}  // namespace
}  // namespace taly::testing
