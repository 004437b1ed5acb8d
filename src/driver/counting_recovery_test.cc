// Counting runs that meet a failure, in this process: a fault at any call of
// every kind of file step, a list that cannot be replaced, a journal that cannot
// be used, the leftovers of killed runs. Nothing is lost, nothing counted twice,
// the system's reason is on the console, and the work left pending is finished
// by the next run once the fault is gone.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "driver/counting_tree_test_support.h"
#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "platform/files.h"

namespace taly {
namespace {

using namespace counting_testing;
using platform::FaultPoint;

bool Says(const RunResult& run, const std::string& text) { return run.err.find(text) != std::string::npos; }

// The system's text for an error number, as the platform gives it.
std::string SystemText(int number) {
  platform::SetLastErrorFromSystem(number);
  return platform::LastErrorText();
}

// The run that met the fault, and then the run that finishes its work.
void ExpectFinishedByTheNextRun(const CountingTree& tree, const TreeState& uninterrupted, const std::string& what) {
  RunResult next = tree.Run();
  EXPECT_EQ(next.exitCode, 0) << what << "\n" << next.err;
  EXPECT_EQ(tree.State().WithoutBackups(), uninterrupted.WithoutBackups()) << what << "\n" << next.err;
  RunResult again = tree.Run();
  EXPECT_TRUE(Says(again, "\xfe Nothing to do!\n")) << what << "\n" << again.err;
  EXPECT_EQ(tree.State().WithoutBackups(), uninterrupted.WithoutBackups()) << what << ": counted twice";
}

TEST(CountingRunFailure, FaultAtAnyCallOfAFileStepLosesNothingAndTheNextRunFinishesTheWork) {
  const TreeState uninterrupted = UninterruptedState();
  std::string quietConsole;
  {
    CountingTree tree;
    quietConsole = tree.Run().err;
  }
  const std::string fullDisk = SystemText(ENOSPC);
  const FaultPoint points[] = {FaultPoint::Create, FaultPoint::Write,  FaultPoint::Flush,
                               FaultPoint::Rename, FaultPoint::Remove, FaultPoint::Backup};
  int listsWaiting = 0, totalsWaiting = 0, positionsWaiting = 0, historyWaiting = 0, journalRefused = 0;
  for (FaultPoint point : points) {
    // A fault beyond the run's last call of its kind changes nothing: three
    // such runs in a row end the search.
    for (int n = 1, unchanged = 0; unchanged < 3; ++n) {
      CountingTree tree;
      platform::FailNth(point, n);
      RunResult failed = tree.Run();
      platform::ClearFaults();
      std::string what = "fault " + std::to_string(static_cast<int>(point)) + " at call " + std::to_string(n);
      if (failed.err == quietConsole && tree.State() == uninterrupted) {
        ++unchanged;
        continue;
      }
      unchanged = 0;
      bool pending = Says(failed, "stays pending") || Says(failed, "stay pending") || Says(failed, "skipped until");
      EXPECT_TRUE(failed.exitCode == 0 || !pending) << what << "\n" << failed.err;
      EXPECT_TRUE(!pending || Says(failed, "\xfe Work of the run of ")) << what << "\n" << failed.err;
      EXPECT_TRUE(point != FaultPoint::Write || !pending || Says(failed, fullDisk)) << what << "\n" << failed.err;
      EXPECT_FALSE(Says(failed, "()")) << what << ": a reason is missing\n" << failed.err;
      listsWaiting += Says(failed, ", skipped until the next run!\n");
      totalsWaiting += Says(failed, "  Error writing statistics (");
      positionsWaiting += Says(failed, "  Changes to c:\\logs\\");
      historyWaiting += Says(failed, "  Changes to c:\\history.tsv stay pending: ");
      journalRefused += Says(failed, "  Couldn't write the run journal c:\\taly.tlj (");
      ExpectFinishedByTheNextRun(tree, uninterrupted, what);
    }
  }
  EXPECT_GT(listsWaiting, 0);
  EXPECT_GT(totalsWaiting, 0);
  EXPECT_GT(positionsWaiting, 0);
  EXPECT_GT(historyWaiting, 0);
  EXPECT_GT(journalRefused, 0);
}

// The download history gets a line for each day, area and file counted; one
// that holds a damaged line is left as it is, its part pending with the line
// named, until the sysop mends it; the lines mended meanwhile are kept.
TEST(CountingRunFailure, DamagedHistoryWaitsWithItsDaysUntilItIsMended) {
  const TreeState uninterrupted = UninterruptedState();
  const std::string& history = *uninterrupted.files.at("c:\\history.tsv");
  EXPECT_EQ(history.substr(0, history.find('\n') + 1), "day\tcount\tarea\tname\n");
  for (const char* line : {"-12-21\t2\tUtil\tc:\\files\\util\\foo.zip\n", "-12-21\t1\tGames\tc:\\files\\games\\go.arj\n",
                           "-12-21\t1\tDocs\tc:\\files\\docs\\readme.txt\n"})
    EXPECT_NE(history.find(line), std::string::npos) << line << " in\n" << history;
  EXPECT_EQ(history.find("none.zip"), std::string::npos) << "a file in no list is not counted";

  CountingTree tree;
  const std::string damaged = "day\tcount\tarea\tname\n2020-01-01\tmany\tUtil\told.zip\n";
  tree.Write("c:\\history.tsv", damaged);
  RunResult failed = tree.Run();
  EXPECT_EQ(failed.exitCode, 0);
  EXPECT_TRUE(Says(failed, "  Changes to c:\\history.tsv stay pending: the history is damaged, line 2: the count is "
                           "not a number\n"))
      << failed.err;
  EXPECT_TRUE(Says(failed, "\xfe Work of the run of ")) << failed.err;
  EXPECT_EQ(tree.Read("c:\\history.tsv"), damaged);
  RunResult still = tree.Run();
  EXPECT_TRUE(Says(still, "stay pending: the history is damaged, line 2")) << still.err;

  tree.Write("c:\\history.tsv", "day\tcount\tarea\tname\n2020-01-01\t5\tUtil\told.zip\n");
  RunResult mended = tree.Run();
  EXPECT_FALSE(Says(mended, "pending")) << mended.err;
  std::string expected = "day\tcount\tarea\tname\n2020-01-01\t5\tUtil\told.zip\n" + history.substr(history.find('\n') + 1);
  EXPECT_EQ(tree.Read("c:\\history.tsv"), expected);
  TreeState done = tree.State();
  done.files.erase("c:\\history.tsv");
  TreeState once = uninterrupted;
  once.files.erase("c:\\history.tsv");
  EXPECT_EQ(done, once) << "everything else was done once, by the first run";
  tree.Run();
  EXPECT_EQ(tree.Read("c:\\history.tsv"), expected) << "counted twice";
}

// Days that wait for one history are never put into another that the control
// file names since: the run ends and changes nothing.
TEST(CountingRunFailure, DaysPendingForAnotherHistoryEndTheRun) {
  CountingTree tree;
  tree.Write("c:\\history.tsv", "day\tcount\tarea\tname\nbroken\n");
  ASSERT_EQ(tree.Run().exitCode, 0);
  ASSERT_TRUE(tree.HasJournal());
  std::string control = tree.Read("c:\\taly.ctl").value_or("");
  const std::string history = "c:\\history.tsv";
  control.replace(control.find(history), history.size(), "c:\\other.tsv");
  tree.Write("c:\\taly.ctl", control);
  const TreeState before = tree.State();
  RunResult moved = tree.Run();
  EXPECT_EQ(moved.exitCode, 1);
  EXPECT_TRUE(Says(moved, "  Pending download days wait for c:\\history.tsv, not for c:\\other.tsv - aborting!\n"))
      << moved.err;
  EXPECT_EQ(tree.State(), before);
  EXPECT_FALSE(tree.Read("c:\\other.tsv"));
}

// A list whose backup name is taken by a directory cannot be replaced: its
// downloads wait, with their totals, run after run (the next run's downloads of
// it join them), and are counted once when the directory is gone; the other
// lists are done at once.
TEST(CountingRunFailure, ListThatCannotBeReplacedWaitsWithItsTotalsUntilItCan) {
  const std::string util = "c:\\files\\util\\FILES.BBS";
  const std::string moreLog = Dl("C:\\FILES\\UTIL\\FOO.ZIP");
  TreeState twoRuns;
  {
    CountingTree tree;
    tree.Run();
    tree.Write("c:\\logs\\bbs.log", tree.Read("c:\\logs\\bbs.log").value_or("") + moreLog);
    tree.Run();
    twoRuns = tree.State().WithoutBackups();
  }
  CountingTree tree;
  const std::optional<std::string> utilBefore = tree.Read(util);
  std::filesystem::create_directories(tree.Host("c:\\files\\util\\FILES.BAK"));
  RunResult failed = tree.Run();
  EXPECT_EQ(failed.exitCode, 0);
  const std::string skipped = "  Couldn't write c:\\files\\util\\files.bbs (";
  std::size_t line = failed.err.find(skipped);
  ASSERT_NE(line, std::string::npos) << failed.err;
  std::size_t reasonEnd = failed.err.find("), skipped until the next run!\n", line);
  ASSERT_NE(reasonEnd, std::string::npos) << failed.err;
  EXPECT_GT(reasonEnd, line + skipped.size()) << "the system's reason is missing";
  EXPECT_TRUE(Says(failed, "  Incremented DLC for chess.arj by 1 to 8\n")) << failed.err;
  EXPECT_TRUE(Says(failed, "\xfe Writing statistics...\n\xfe Work of the run of ")) << failed.err;
  EXPECT_TRUE(Says(failed, " stays pending, the next run finishes it\n\xfe Cleaning up, done!\n")) << failed.err;
  TreeState waiting = tree.State();
  EXPECT_EQ(waiting.files[util], utilBefore);
  EXPECT_EQ(waiting.files["c:\\lists\\games.bbs"], twoRuns.files["c:\\lists\\games.bbs"]);
  EXPECT_EQ(waiting.totals["c:\\files\\util\\foo.zip"], 10) << "the totals wait with their list";
  EXPECT_EQ(waiting.totals["c:\\files\\games\\chess.arj"], 1);
  std::string log = tree.Read("c:\\taly.log").value_or("");
  EXPECT_NE(log.find("TALY Couldn't write c:\\files\\util\\files.bbs, rc="), std::string::npos) << log;
  EXPECT_NE(log.find(", file foo.zip skipped until the next run"), std::string::npos) << log;
  EXPECT_NE(log.find(" stays pending in c:\\taly.tlj"), std::string::npos) << log;

  tree.Write("c:\\logs\\bbs.log", tree.Read("c:\\logs\\bbs.log").value_or("") + moreLog);
  RunResult still = tree.Run();
  EXPECT_EQ(still.exitCode, 0);
  EXPECT_EQ(still.err.find("\xfe Reading config...\n\xfe Finishing the run of "), 0u) << still.err;
  EXPECT_TRUE(Says(still, "  Changes to c:\\files\\util\\files.bbs stay pending: ")) << still.err;
  EXPECT_TRUE(Says(still, "\xfe Parsing c:\\logs\\bbs.log 1 files\n")) << still.err;
  EXPECT_TRUE(Says(still, skipped)) << still.err;
  EXPECT_EQ(tree.State().totals, waiting.totals);
  EXPECT_EQ(tree.Read(util), utilBefore);

  std::filesystem::remove(tree.Host("c:\\files\\util\\FILES.BAK"));
  RunResult done = tree.Run();
  EXPECT_EQ(done.exitCode, 0);
  EXPECT_FALSE(Says(done, "pending")) << done.err;
  EXPECT_EQ(tree.State().WithoutBackups(), twoRuns);
  tree.Run();
  EXPECT_EQ(tree.State().WithoutBackups(), twoRuns) << "counted twice";
}

// The call of a fault point at which a fresh tree's counting run says text.
int CallThatSays(FaultPoint point, const std::string& text) {
  for (int call = 1; call < 40; ++call) {
    CountingTree probe;
    platform::FailNth(point, call);
    RunResult run = probe.Run();
    platform::ClearFaults();
    if (Says(run, text)) return call;
  }
  return 0;
}

// A stat file that cannot be replaced keeps the run's totals pending, with the
// reason; the lists are done at once, and the next run adds the totals once.
TEST(CountingRunFailure, StatFileThatCannotBeReplacedKeepsTheTotalsPending) {
  const TreeState uninterrupted = UninterruptedState();
  // The line names the stat file as written and as the host path.
  const std::string refusedEnd = ": " + SystemText(EACCES) + "), the totals stay pending!\n";
  int call = CallThatSays(FaultPoint::Create, refusedEnd);
  ASSERT_NE(call, 0);
  CountingTree tree;
  const std::string refused =
      "  Error writing statistics (c:\\taly.sta (" + platform::HostPathOf("c:\\taly.sta") + ")" + refusedEnd;
  const TreeState before = tree.State();
  platform::FailNth(FaultPoint::Create, call);
  RunResult failed = tree.Run();
  platform::ClearFaults();
  EXPECT_EQ(failed.exitCode, 0);
  EXPECT_TRUE(Says(failed, "\xfe Writing statistics...\n" + refused + "\xfe Work of the run of ")) << failed.err;
  TreeState waiting = tree.State();
  EXPECT_EQ(waiting.totals, before.totals);
  EXPECT_EQ(waiting.files, uninterrupted.files) << "the lists, positions and upload lines are done";
  std::string log = tree.Read("c:\\taly.log").value_or("");
  EXPECT_NE(log.find("TALY Error writing statistics c:\\taly.sta, rc="), std::string::npos) << log;

  RunResult next = tree.Run();
  EXPECT_TRUE(Says(next, "\xfe Finishing the run of ")) << next.err;
  EXPECT_FALSE(Says(next, "pending")) << next.err;
  EXPECT_EQ(tree.State(), uninterrupted);
  tree.Run();
  EXPECT_EQ(tree.State(), uninterrupted) << "counted twice";
}

// A log whose position file still waits for its bytes is not read: read from
// the old position, its downloads would be counted again.
TEST(CountingRunFailure, LogWhosePositionFileIsStillPendingIsNotRead) {
  const TreeState uninterrupted = UninterruptedState();
  const std::string waits = "  Changes to c:\\logs\\bbs.tly stay pending: ";
  int call = CallThatSays(FaultPoint::Rename, waits);
  ASSERT_NE(call, 0);
  CountingTree tree;
  platform::FailNth(FaultPoint::Rename, call);
  tree.Run();
  platform::ClearFaults();
  // The next run's journal holds only that position file: its first rename is that file's.
  tree.Write("c:\\logs\\bbs.log", tree.Read("c:\\logs\\bbs.log").value_or("") + Dl("C:\\FILES\\UTIL\\FOO.ZIP"));
  platform::FailNth(FaultPoint::Rename, 1);
  RunResult skipped = tree.Run();
  platform::ClearFaults();
  EXPECT_EQ(skipped.exitCode, 0);
  EXPECT_TRUE(Says(skipped, waits)) << skipped.err;
  EXPECT_TRUE(Says(skipped, "\xfe Parsing c:\\logs\\bbs.log skipped, its position file c:\\logs\\bbs.tly is still "
                            "pending\n\xfe Parsing c:\\logs\\mailer.log 0 files\n"))
      << skipped.err;
  RunResult done = tree.Run();
  EXPECT_TRUE(Says(done, "\xfe Parsing c:\\logs\\bbs.log 1 files\n")) << done.err;
  const std::string foo = "c:\\files\\util\\foo.zip";
  EXPECT_EQ(tree.State().totals.at(foo), uninterrupted.totals.at(foo) + 1);
}

// A journal that cannot be used is left alone, and so is every other file.
TEST(CountingRunFailure, UnusableJournalEndsTheRunBeforeAnythingChanges) {
  const std::string damaged = "TALYJRNL\x01\0\0\0 and then nothing that fits";
  const std::string newer = std::string("TALYJRNL\x05\0\0\0", 12) + std::string(24, '\0');
  struct Case {
    const char* what;
    std::string journal;
    const char* says;
  } cases[] = {{"damaged", damaged, "  The run journal c:\\taly.tlj is damaged ("},
               {"of another version", newer, "  The run journal c:\\taly.tlj is of another version (version 5)"}};
  for (const Case& c : cases) {
    CountingTree tree;
    tree.Write("c:\\taly.tlj", c.journal);
    TreeState before = tree.State();
    RunResult run = tree.Run();
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_TRUE(Says(run, c.says)) << c.what << "\n" << run.err;
    EXPECT_TRUE(Says(run, " - left alone, aborting!\n")) << c.what << "\n" << run.err;
    EXPECT_EQ(tree.Read("c:\\taly.tlj"), c.journal) << c.what;
    EXPECT_EQ(tree.State(), before) << c.what;
    std::string log = tree.Read("c:\\taly.log").value_or("");
    EXPECT_NE(log.find("\n! "), std::string::npos) << c.what << ": a level-4 line\n" << log;
    EXPECT_EQ(tree.Run({"/i"}).exitCode, 1) << c.what << ": the initialisation run ends too";
  }
}

// A killed run's temporary files go, in every directory the run writes in;
// other files stay. The initialisation run writes no position files.
TEST(CountingRunFailure, TemporaryFilesOfAKilledRunAreRemovedByTheNextRun) {
  const std::string ended = ".taly-999999996-";
  const std::vector<std::string> beside = {"c:\\files\\util\\.FILES.BBS" + ended + "a8Zk3q",
                                           "c:\\lists\\.games.bbs" + ended + "Q0", "c:\\.taly.sta" + ended + "17",
                                           "c:\\.taly.tlj" + ended + "y"};
  const std::string position = "c:\\logs\\.bbs.tly" + ended + "x";
  const std::string notOurs = "c:\\files\\util\\.FILES.BBS.a8Zk3q";
  // The list directories hold a killed initialisation run's files: its mark is
  // still there. Each run removes the mark of an initialisation run only when
  // it is one itself and has ended.
  struct Case {
    std::vector<std::string> arguments;
    bool positionGoes;
    bool markStays;
  } cases[] = {{{}, true, true}, {{"/i", "*"}, false, false}};
  for (const Case& c : cases) {
    CountingTree tree;
    tree.Write("c:\\taly.tli", "TALY initialisation run at work\r\n");
    for (const std::string& path : beside) tree.Write(path, "left by a killed run");
    tree.Write(position, "left by a killed run");
    tree.Write(notOurs, "not ours");
    RunResult run = tree.Run(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& path : beside) EXPECT_FALSE(tree.Read(path).has_value()) << path;
    EXPECT_EQ(tree.Read(position).has_value(), !c.positionGoes);
    EXPECT_TRUE(tree.Read(notOurs).has_value());
    EXPECT_EQ(tree.Read("c:\\taly.tli").has_value(), c.markStays);
  }
}

// Without a journal or an initialisation mark no killed run can have left a
// temporary list, so a counting run does not read the list directories for
// them; what the small directories hold goes as always.
TEST(CountingRunFailure, ListDirectoriesAreSearchedOnlyWhenAKilledRunMayHaveLeftSomethingThere) {
  CountingTree tree;
  const std::string list = "c:\\files\\util\\.FILES.BBS.taly-999999996-a8Zk3q";
  const std::string stat = "c:\\.taly.sta.taly-999999996-17";
  tree.Write(list, "left by a run of an older kind");
  tree.Write(stat, "left by a killed run");
  RunResult run = tree.Run({});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(tree.Read(list).has_value());
  EXPECT_FALSE(tree.Read(stat).has_value());
}

}  // namespace
}  // namespace taly
