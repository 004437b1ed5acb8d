// One run at a time for each control file, end to end: a second run over the same
// control file is refused, runs over different control files both work, and a
// killed run never blocks the next one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "e2e/bbs_tree.h"
#include "platform/instance_lock.h"

namespace taly::testing {
namespace {

const std::string kControl = "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\n";
const char kRefused[] = "\n\xfe Error! Another TALY instance is already running. Aborting...\r\n";

// A child process that holds the marker of a control file until it is killed.
struct MarkerHolder {
  pid_t pid = -1;
  explicit MarkerHolder(const std::string& controlFile) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      char ok = platform::AcquireInstanceLock(controlFile) == platform::InstanceLockResult::Acquired ? '1' : '0';
      if (::write(ready[1], &ok, 1) != 1) std::_Exit(2);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = '0';
    EXPECT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    ::close(ready[0]);
  }
  void Kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~MarkerHolder() { Kill(); }
};

TEST(OneRunAtATime, SecondRunOverTheSameControlFileIsRefused) {
  BbsTree tree;
  tree.Write("c:\\taly.ctl", kControl);
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
  MarkerHolder first(tree.Host("c:\\taly.ctl"));
  auto start = std::chrono::steady_clock::now();
  ProgramResult r = tree.Run({"/cC:\\TALY.CTL"});
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, std::string(kBannerText) + kRefused);
  EXPECT_EQ(r.err, "");  // the control file was not even read
  EXPECT_GE(waited, std::chrono::milliseconds(900));
}

TEST(OneRunAtATime, DifferentControlFilesAndAKilledRunDoNotBlock) {
  BbsTree tree;
  tree.Write("c:\\taly.ctl", kControl);
  tree.Write("c:\\other\\taly.ctl", kControl);
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
  MarkerHolder other(tree.Host("c:\\other\\taly.ctl"));
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("\xfe Nothing to do!"), std::string::npos) << r.err;
  MarkerHolder same(tree.Host("c:\\taly.ctl"));
  EXPECT_EQ(tree.RunWithControl().exitCode, 1);
  same.Kill();
  EXPECT_EQ(tree.RunWithControl().exitCode, 0);
}

}  // namespace
}  // namespace taly::testing
