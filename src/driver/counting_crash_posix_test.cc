// A counting run ended (in a forked child) at every step of every file it
// changes, then one more run: the lists, totals, positions and upload log are
// what one uninterrupted run leaves, and nothing of the interrupted run is left
// lying about. POSIX hosts only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "driver/counting_tree_test_support.h"
#include "platform/fault_injection.h"

namespace taly {
namespace {

using namespace counting_testing;

// Makes a counting run in a child that ends at the given step: 86 when it
// ended there, its own exit code when it ran out of steps first.
int ExitOfRunEndedAt(int step) {
  pid_t child = ::fork();
  if (child == 0) {
    int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    platform::CrashAtStep(step);
    std::_Exit(RunProgram("taly", {"/cc:\\taly.ctl"}));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CountingRunCrash, RunEndedAtAnyFileStepIsFinishedByTheNextRun) {
  const TreeState uninterrupted = UninterruptedState();
  ASSERT_TRUE(uninterrupted.strays.empty()) << uninterrupted;
  ASSERT_TRUE(uninterrupted.files.at("c:\\history.tsv").has_value()) << "the run keeps a history";
  int crashes = 0, journalLeft = 0, listsChanged = 0, uploadsIn = 0, historyIn = 0;
  for (int step = 1;; ++step) {
    CountingTree tree;
    const TreeState before = tree.State();
    int code = ExitOfRunEndedAt(step);
    if (code == 0) break;
    ASSERT_EQ(code, 86) << "step " << step;
    ++crashes;
    TreeState crashed = tree.State();
    journalLeft += tree.HasJournal();
    auto changed = [&](const char* path) { return crashed.files.at(path) != before.files.at(path); };
    listsChanged += tree.HasJournal() && changed("c:\\lists\\games.bbs");
    uploadsIn += tree.HasJournal() && changed("c:\\up.log");
    historyIn += tree.HasJournal() && changed("c:\\history.tsv");
    RunResult next = tree.Run();
    EXPECT_EQ(next.exitCode, 0) << "step " << step << "\n" << next.err;
    EXPECT_EQ(tree.State(), uninterrupted) << "ended at step " << step << "\n" << next.err;
    RunResult again = tree.Run();
    EXPECT_NE(again.err.find("\xfe Nothing to do!\n"), std::string::npos) << "step " << step << "\n" << again.err;
    EXPECT_EQ(tree.State(), uninterrupted) << "counted twice after step " << step;
  }
  // Every write, sync, rename and removal of three lists, the journal (written
  // twice, removed once), the stat file, the history, two position files and
  // an append.
  EXPECT_GT(crashes, 30);
  EXPECT_GT(journalLeft, 20);
  EXPECT_GT(listsChanged, 10);
  EXPECT_GT(uploadsIn, 0);
  EXPECT_GT(historyIn, 0);
}

}  // namespace
}  // namespace taly
