// The builds for the other platforms, end to end on the host: taly2 (OS/2: one
// instance on the whole system, the priority class, the semaphore closed at the
// end of a counting run) and taly-dos (the 8.3 name limits), each beside the
// host's taly where the builds must differ.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "e2e/bbs_tree.h"

namespace taly::testing {
namespace {

const std::string kAnotherInstance = "\n\xfe Error! Another TALY instance is already running. Aborting...\r\n";
const std::string kQuietControl = "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\n";

std::string Dl(const std::string& name) { return ": 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }

// A taly2 run that holds the single-instance semaphore and waits: its control
// file is a named pipe, which it reads only once the test writes to it.
class WaitingFirstInstance {
 public:
  explicit WaitingFirstInstance(BbsTree& tree) : tree_(tree) {
    if (!MakeHostFifo(tree.Host("c:\\wait.ctl"))) return;
    ProgramRun run;
    run.program = BuiltProgram("taly2");
    run.arguments = {"/cc:\\wait.ctl"};
    run.workingDirectory = tree.Host("c:\\");
    run.environment = tree.environment;
    program_ = std::make_unique<BackgroundProgram>(run);
  }

  // Whether the run got as far as reading its control file, within ten seconds.
  bool IsWaiting() const {
    for (int i = 0; program_ && program_->Started() && i < 500; ++i) {
      if (program_->ErrorSoFar().find("Reading config") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Lets the run read its control file and finish.
  ProgramResult Finish() {
    tree_.Write("c:\\wait.ctl", kQuietControl);
    return program_->Wait();
  }

  void Kill() { program_->Kill(); }

 private:
  BbsTree& tree_;
  std::unique_ptr<BackgroundProgram> program_;
};

TEST(Os2Build, SecondInstanceIsRefusedAfterASecondEvenForTheHelp) {
  BbsTree tree("taly2");
  tree.Write("c:\\taly.ctl", kQuietControl);
  WaitingFirstInstance first(tree);
  ASSERT_TRUE(first.IsWaiting());
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/cc:\\taly.ctl"}, {"/?"}, {"/BOGUS"}}) {
    auto start = std::chrono::steady_clock::now();
    ProgramResult second = tree.Run(arguments);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(second.exitCode, 1) << arguments[0];
    EXPECT_EQ(second.out, kBannerText + kAnotherInstance) << arguments[0];
    EXPECT_EQ(second.err, "") << arguments[0];
    EXPECT_GE(waited, std::chrono::milliseconds(950)) << arguments[0];
  }
  ProgramResult firstResult = first.Finish();
  EXPECT_EQ(firstResult.exitCode, 0) << firstResult.err;
  EXPECT_EQ(tree.Run({"/?"}).exitCode, 0) << "the semaphore outlived its run";
}

TEST(Os2Build, KilledInstanceDoesNotBlockTheNext) {
  BbsTree tree("taly2");
  WaitingFirstInstance first(tree);
  ASSERT_TRUE(first.IsWaiting());
  first.Kill();
  ProgramResult next = tree.Run({"/?"});
  EXPECT_EQ(next.exitCode, 0);
  EXPECT_EQ(next.out.find(kAnotherInstance), std::string::npos);
}

TEST(Os2Build, ActivityLogNamesThePriorityClass) {
  struct Case {
    const char* setting;
    const char* name;
  };
  const Case cases[] = {{"", "unchanged"},          {"Priority idle\r\n", "idle"},
                        {"Priority regular\r\n", "regular"}, {"Priority timecritical\r\n", "time-critical"},
                        {"Priority foreground\r\n", "foregroundserver"}};
  for (const Case& c : cases) {
    BbsTree tree("taly2");
    tree.Write("c:\\taly.ctl", kQuietControl + "LogFile c:\\taly.log\r\n" + c.setting);
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string log = tree.Read("c:\\taly.log").value_or("");
    std::size_t begin = log.find("TALY Begin, TALY 1.35\n");
    std::size_t priority = log.find(std::string("TALY Running at ") + c.name + " priority\n");
    ASSERT_NE(priority, std::string::npos) << log;
    EXPECT_EQ(log.rfind('\n', priority - 1), begin + 21) << "not the line after the begin line: " << log;
    EXPECT_EQ(log.substr(log.rfind('\n', priority - 1) + 1, 1), "*") << log;
  }
}

// A completed counting run with Debug: only the OS/2 build closes its semaphore,
// and says so, after the memory is given back and before the end line.
TEST(Os2Build, CountingRunClosesTheSemaphoreAtItsEnd) {
  for (const char* program : {"taly2", "taly-dos"}) {
    BbsTree tree(program);
    tree.Write("c:\\taly.ctl", kQuietControl + "BBSLog c:\\bbs.log\r\nLogFile c:\\taly.log\r\nDebug Yes\r\n");
    tree.Write("c:\\areas.txt", "Util c:\\util\r\n");
    tree.Write("c:\\util\\files.bbs", "FOO.ZIP        [  3] Foo\r\n");
    tree.Write("c:\\bbs.log", Dl("C:\\UTIL\\FOO.ZIP"));
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string log = tree.Read("c:\\taly.log").value_or("");
    std::size_t freed = log.find("TALY [Debug] Deallocating used memory\n");
    std::size_t closing = log.find("TALY [Debug] Closing Event Semaphore\n");
    std::size_t end = log.find("TALY End. 1 files processed (");
    ASSERT_NE(freed, std::string::npos) << log;
    ASSERT_NE(end, std::string::npos) << log;
    if (std::string(program) == "taly2") {
      EXPECT_TRUE(freed < closing && closing < end) << log;
      EXPECT_NE(log.find("TALY Running at unchanged priority\n"), std::string::npos) << log;
    } else {
      EXPECT_EQ(closing, std::string::npos) << log;
      EXPECT_EQ(log.find("TALY Running at"), std::string::npos) << log;
    }
  }
}

// One log whose names the DOS limits (base 8, extension 4 with its dot,
// directory 129) judge differently from the 255-character limits of the others.
TEST(DosBuild, NameLimitsDecideWhatIsCountedAndWhereItsListIs) {
  const std::string dir129 = "\\" + std::string(127, 'd') + "\\";  // c:\ddd...\files.bbs: 140 characters
  const std::string dir130 = "\\" + std::string(128, 'e') + "\\";
  const std::string log = Dl("transmitting") + Dl("resending") + Dl("C:\\UTIL\\FOO.TICK") +
                          Dl("C:\\UTIL\\LONGNAME1.ZIP") + Dl("C:\\UTIL\\FOO.ZIP") + Dl("C:" + dir129 + "A.ZIP") +
                          Dl("C:" + dir130 + "B.ZIP");
  struct Case {
    const char* program;
    std::string err;
  };
  const Case cases[] = {
      {"taly",
       "\xfe Reading config...\n"
       "\xfe Parsing c:\\bbs.log 5 files\n"
       "\xfe Reading area config\n"
       "\xfe Scanning FILES.BBS\n"
       "  Incremented DLC for a.zip by 1 to 2\n"
       "  Incremented DLC for b.zip by 1 to 2\n"
       "  Incremented DLC for foo.zip by 1 to 4\n"
       "  Incremented DLC for longname1.zip by 1 to 8\n"
       "\xfe Cleaning up, done!\n\n"},
      {"taly-dos",
       "\xfe Reading config...\n"
       "\xfe Parsing c:\\bbs.log 6 files\n"
       "\xfe Reading area config\n"
       "\xfe Scanning FILES.BBS\n"
       "  Incremented DLC for a.zip by 1 to 2\n"
       "  No area for \"b.zip\", skipping file!\n"
       "  Incremented DLC for foo.zip by 1 to 4\n"
       "  No area for \"longname.zip\", skipping file!\n"
       "  No area for \"resendin\", skipping file!\n"
       "  No area for \"transmit\", skipping file!\n"
       "\xfe Cleaning up, done!\n\n"},
  };
  for (const Case& c : cases) {
    BbsTree tree(c.program);
    tree.Write("c:\\taly.ctl", kQuietControl + "BBSLog c:\\bbs.log\r\n");
    tree.Write("c:\\areas.txt", "Util c:\\util\r\n");
    tree.Write("c:\\util\\files.bbs", "FOO.ZIP        [  3] Foo\r\nLONGNAME1.ZIP  [  7] Long\r\n");
    tree.Write("c:" + dir129 + "files.bbs", "A.ZIP          [  1] A\r\n");
    tree.Write("c:" + dir130 + "files.bbs", "B.ZIP          [  1] B\r\n");
    tree.Write("c:\\bbs.log", log);
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, 0) << c.program;
    EXPECT_EQ(r.err, c.err) << c.program;
  }
}

}  // namespace
}  // namespace taly::testing
