// A counting run ended (in a forked child) at every step of every file it
// changes, then one more run: the lists, totals, positions and upload log are
// what one uninterrupted run leaves, and nothing of the interrupted run is left
// lying about. POSIX hosts only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <vector>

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

// The lists of the tree, each with an entry that no download raises.
const char* const kLists[] = {"c:\\files\\util\\FILES.BBS", "c:\\lists\\games.bbs", "c:\\files\\docs\\files.bbs"};

void AddQuietEntries(const CountingTree& tree) {
  for (const char* list : kLists) tree.Write(list, tree.Read(list).value_or("") + "ZED.ZIP        [  4] Zed\r\n");
}

// The sysop's ordinary edits of a list between a run and the next.
struct ListEdit {
  const char* what;
  std::string (*edit)(const std::string&);
};

const ListEdit kEdits[] = {
    {"a line added at the top", [](const std::string& t) { return "NEW.ZIP        Uploaded today\r\n" + t; }},
    {"a line added in the middle",
     [](const std::string& t) {
       std::size_t end = t.find('\n') + 1;
       return t.substr(0, end) + "MID.ZIP        Uploaded today\r\n" + t.substr(end);
     }},
    {"a line added at the end", [](const std::string& t) { return t + "END.ZIP        Uploaded today\r\n"; }},
    {"another entry's description changed",
     [](const std::string& t) {
       std::size_t at = t.find("] Zed");
       return t.substr(0, at) + "] Zed, the game of the year" + t.substr(at + 5);
     }},
    {"another entry removed", [](const std::string& t) { return t.substr(0, t.find("ZED.ZIP")); }},
};

void EditLists(const CountingTree& tree, const ListEdit& edit) {
  for (const char* list : kLists) tree.Write(list, edit.edit(tree.Read(list).value_or("")));
}

// Ends a counting run at every step, or makes it meet a full disk at every
// write, sync and rename, then edits every list, then runs once more: every
// list is the uninterrupted run's with the same edit, and so are the totals.
// Each ending meets one kind of edit in turn; TALY_EVERY_EDIT set gives each
// ending every kind.
TEST(CountingRunCrash, ListsEditedAfterAnEndedOrFailedRunAreRaisedOnce) {
  const std::size_t kinds = std::size(kEdits);
  std::vector<TreeState> expected;
  for (const ListEdit& edit : kEdits) {
    CountingTree tree;
    AddQuietEntries(tree);
    ASSERT_EQ(tree.Run().exitCode, 0);
    EditLists(tree, edit);
    expected.push_back(tree.State().WithoutBackups());
  }
  const bool everyEdit = std::getenv("TALY_EVERY_EDIT") != nullptr;
  auto editsFor = [&](std::size_t ending) {
    std::vector<std::size_t> edits;
    for (std::size_t e = 0; e < kinds; ++e) {
      if (everyEdit || e == ending % kinds) edits.push_back(e);
    }
    return edits;
  };
  auto expectEditedRunEndsAsExpected = [&](const CountingTree& tree, std::size_t e, const std::string& what) {
    EditLists(tree, kEdits[e]);
    RunResult next = tree.Run();
    EXPECT_EQ(next.exitCode, 0) << what << "\n" << next.err;
    EXPECT_EQ(tree.State().WithoutBackups(), expected[e]) << what << ", then " << kEdits[e].what << "\n" << next.err;
  };
  int ended = 0, failed = 0, doneThenEdited = 0;
  for (int step = 1;; ++step) {
    bool ranOut = false;
    for (std::size_t e : editsFor(static_cast<std::size_t>(step))) {
      CountingTree tree;
      AddQuietEntries(tree);
      const std::optional<std::string> util = tree.Read(kLists[0]);
      int code = ExitOfRunEndedAt(step);
      ranOut = code == 0;
      if (ranOut) break;
      ASSERT_EQ(code, 86) << "step " << step;
      ++ended;
      doneThenEdited += tree.HasJournal() && tree.Read(kLists[0]) != util;
      expectEditedRunEndsAsExpected(tree, e, "ended at step " + std::to_string(step));
    }
    if (ranOut) break;
  }
  std::size_t ending = 0;
  for (platform::FaultPoint point : {platform::FaultPoint::Write, platform::FaultPoint::Flush,
                                     platform::FaultPoint::Rename, platform::FaultPoint::Remove}) {
    for (int n = 1;; ++n) {
      bool struck = false;
      for (std::size_t e : editsFor(++ending)) {
        CountingTree tree;
        AddQuietEntries(tree);
        platform::FailNth(point, n);
        tree.Run();
        struck = !platform::FaultPending(point);
        platform::ClearFaults();
        if (!struck) break;
        ++failed;
        expectEditedRunEndsAsExpected(
            tree, e, "fault " + std::to_string(static_cast<int>(point)) + " at call " + std::to_string(n));
      }
      if (!struck) break;
    }
  }
  EXPECT_GT(ended, 30);
  EXPECT_GT(failed, 20);
  EXPECT_GT(doneThenEdited, 5);
}

}  // namespace
}  // namespace taly
