// Another program that changes the lists while a run works on them: a line
// appended to every list at any step of a counting or an initialisation run
// stays in the list, and the run's raises are counted once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/counting_tree_test_support.h"
#include "platform/fault_injection.h"

namespace taly {
namespace {

using namespace counting_testing;

const char* const kLists[] = {"c:\\files\\util\\FILES.BBS", "c:\\lists\\games.bbs", "c:\\files\\docs\\files.bbs"};
const std::string kUpload = "UP.ZIP         Uploaded during the run\r\n";

void AppendToEveryList(const CountingTree& tree) {
  for (const char* list : kLists) tree.Write(list, tree.Read(list).value_or("") + kUpload);
}

// The state of a run that nothing disturbed, with the line appended to every list.
TreeState WithUploads(TreeState state) {
  for (const char* list : kLists) state.files[list] = state.files[list].value_or("") + kUpload;
  return state.WithoutBackups();
}

// Runs the tree with the arguments, the line appended to every list at the
// given step; nothing when the run ended before it reached that step.
std::optional<RunResult> RunAppendingAtStep(CountingTree& tree, int step,
                                            const std::vector<std::string>& arguments = {}) {
  bool appended = false;
  platform::CallAtStep(step, [&] {
    AppendToEveryList(tree);
    appended = true;
  });
  RunResult run = tree.Run(arguments);
  platform::ClearFaults();
  if (!appended) return std::nullopt;
  return run;
}

// A counting run once for every step, the line appended at that step: the
// lists are those of a run that nothing disturbed, with the line; so are the
// totals, positions and upload log.
TEST(ConcurrentChange, LineAppendedToTheListsAtAnyStepOfACountingRunStays) {
  const TreeState expected = WithUploads(UninterruptedState());
  int steps = 0;
  for (int step = 1;; ++step) {
    CountingTree tree;
    std::optional<RunResult> run = RunAppendingAtStep(tree, step);
    if (!run) break;
    ++steps;
    EXPECT_EQ(run->exitCode, 0) << "step " << step << "\n" << run->err;
    EXPECT_EQ(tree.State().WithoutBackups(), expected) << "line appended at step " << step << "\n" << run->err;
  }
  EXPECT_GT(steps, 10);
}

// The same for the initialisation run: each list is the one it makes of the
// list with the line (appended before its rewrite was put in place) or the
// one it makes of the list, with the line behind (appended after).
TEST(ConcurrentChange, LineAppendedToTheListsAtAnyStepOfAnInitialisationRunStays) {
  const std::vector<std::string> init = {"/i", "*"};
  TreeState appendedFirst, appendedLast;
  {
    CountingTree tree;
    AppendToEveryList(tree);
    ASSERT_EQ(tree.Run(init).exitCode, 0);
    appendedFirst = tree.State();
  }
  {
    CountingTree tree;
    ASSERT_EQ(tree.Run(init).exitCode, 0);
    appendedLast = WithUploads(tree.State());
  }
  int steps = 0, rewrittenWithTheLine = 0;
  for (int step = 1;; ++step) {
    CountingTree tree;
    std::optional<RunResult> run = RunAppendingAtStep(tree, step, init);
    if (!run) break;
    ++steps;
    EXPECT_EQ(run->exitCode, 0) << "step " << step << "\n" << run->err;
    TreeState state = tree.State();
    for (const char* list : kLists) {
      bool first = state.files[list] == appendedFirst.files[list];
      rewrittenWithTheLine += first;
      EXPECT_TRUE(first || state.files[list] == appendedLast.files[list])
          << list << ", line appended at step " << step << ":\n" << state.files[list].value_or("<none>");
    }
  }
  EXPECT_GT(steps, 5);
  EXPECT_GT(rewrittenWithTheLine, 3);
}

// A list changed while a counting run works on it is named in the activity log.
TEST(ConcurrentChange, ListChangedDuringTheRunIsNamedInTheActivityLog) {
  CountingTree tree;
  int step = 0;
  platform::CallAtStep(3, [&] {
    AppendToEveryList(tree);
    step = 3;
  });
  RunResult run = tree.Run();
  platform::ClearFaults();
  ASSERT_EQ(step, 3);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string log = tree.Read("c:\\taly.log").value_or("");
  EXPECT_NE(log.find(" changed during the run, its changes applied to what it held then"), std::string::npos) << log;
}

}  // namespace
}  // namespace taly
