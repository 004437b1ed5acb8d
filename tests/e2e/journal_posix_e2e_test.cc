// The run journal end to end on a POSIX host: counting runs killed at random
// instants over a tree of many lists, each followed by one more run, end as one
// uninterrupted run ends; lists and stat files that are symbolic links are
// replaced behind the links, and a replaced list keeps its owner.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "e2e/bbs_tree.h"
#include "e2e/stat_reader.h"
#include "fixtures/history_sums.h"

namespace taly::testing {
namespace {

constexpr int kAreas = 40;
constexpr int kFilesPerArea = 50;

std::string Dl(const std::string& name) { return ": 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }

std::string AreaDir(int area) {
  char name[32];
  std::snprintf(name, sizeof name, "c:\\files\\a%02d", area);
  return name;
}

std::string FileName(int file) {
  char name[32];
  std::snprintf(name, sizeof name, "F%04d.ZIP", file);
  return name;
}

// An entry of every list that no download raises.
const std::string kQuietEntry = "QUIET.ZIP      [    4] Nobody takes it\r\n";

// Many areas, each with a list of its own, and a log with many downloads
// spread over all of them (the same every time), a few uploads among them.
struct ManyListsTree : BbsTree {
  ManyListsTree() {
    Write("c:\\taly.ctl",
          "CounterStyle 1\r\nCounterLength 5\r\nAsciiAreaFile c:\\areas.txt\r\nBBSLog c:\\logs\\bbs.log\r\n"
          "LogFile c:\\taly.log\r\nStatistics c:\\taly.sta\r\nUploadLog c:\\up.log\r\n"
          "History c:\\history.tsv\r\n");
    std::string areas;
    for (int a = 0; a < kAreas; ++a) {
      areas += "A" + std::to_string(a) + " " + AreaDir(a) + "\r\n";
      std::string list;
      for (int f = 0; f < kFilesPerArea; ++f) list += FileName(a * kFilesPerArea + f) + "      [    1] A file\r\n";
      Write(AreaDir(a) + "\\FILES.BBS", list + kQuietEntry);
    }
    Write("c:\\areas.txt", areas);
    std::mt19937 pick(42);
    std::string log;
    for (int i = 0; i < 20000; ++i) {
      int file = static_cast<int>(pick() % (kAreas * kFilesPerArea));
      log += Dl(AreaDir(file / kFilesPerArea) + "\\" + FileName(file));
      if (i % 5000 == 0) {
        log += ": 02 Feb 18:40:00 MAX  Bob Box calling (U#=7)\r\n: 02 Feb 18:46:26 MAX  UL-Z UP" + std::to_string(i) +
               ".ZIP\"\r\n";
      }
    }
    Write("c:\\logs\\bbs.log", log);
    Write("c:\\up.log", "01 Feb 10:00:00 UL: OLD.ZIP (by Ann)\n");
  }

  // Every file a counting run changes, the totals, and what is left lying about.
  std::map<std::string, std::string> State() const {
    std::map<std::string, std::string> state;
    for (int a = 0; a < kAreas; ++a) {
      for (const char* name : {"\\FILES.BBS", "\\FILES.BAK"}) {
        state[AreaDir(a) + name] = Read(AreaDir(a) + name).value_or("<none>");
      }
    }
    for (const char* path : {"c:\\logs\\bbs.tly", "c:\\up.log"}) state[path] = Read(path).value_or("<none>");
    // The history counts by its sums: days of lists finished later come in lines of their own.
    std::optional<std::string> history = Read("c:\\history.tsv");
    state["c:\\history.tsv"] = history ? taly::testing::SummedHistory(*history) : "<none>";
    std::map<std::string, std::uint16_t> totals =
        StatTotals(Read("c:\\taly.sta").value_or("")).value_or(std::map<std::string, std::uint16_t>{});
    for (const auto& [name, total] : totals) state["total " + name] = std::to_string(total);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Host("c:\\"))) {
      std::string name = entry.path().filename().string();
      if (name.find(".taly-") != std::string::npos || name == "taly.tlj") state["stray " + name] = "";
    }
    return state;
  }

  ProgramRun Counting() const {
    ProgramRun run;
    run.program = BuiltProgram("taly");
    run.arguments = {"/cc:\\taly.ctl"};
    run.workingDirectory = Host("c:\\");
    run.environment = environment;
    return run;
  }
};

// The differences of two states, by name.
std::string Differences(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
  std::string text;
  for (const auto& [name, bytes] : a) {
    auto other = b.find(name);
    if (other == b.end() || other->second != bytes) text += name + "\n";
  }
  for (const auto& [name, bytes] : b) {
    if (a.count(name) == 0) text += name + "\n";
  }
  return text;
}

// Starts a counting run of the tree and kills it after instant seconds; true
// when the kill ended it (it had not finished by itself).
bool CountingKilledAfter(const ManyListsTree& tree, double instant) {
  BackgroundProgram run(tree.Counting());
  if (!run.Started()) {
    ADD_FAILURE() << "the counting run did not start";
    return false;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(instant));
  run.Kill();
  return run.Wait().exitCode == -1;
}

// The shortest of three uninterrupted runs, and the state they leave.
double ShortestRun(std::map<std::string, std::string>& state) {
  double runSeconds = 0;
  for (int measured = 0; measured < 3; ++measured) {
    ManyListsTree tree;
    auto start = std::chrono::steady_clock::now();
    ProgramResult run = tree.RunWithControl();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    runSeconds = measured == 0 ? seconds : std::min(runSeconds, seconds);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    state = tree.State();
  }
  return runSeconds;
}

TEST(RunJournal, RunsKilledAtRandomInstantsEndAsOneUninterruptedRun) {
  std::map<std::string, std::string> uninterrupted;
  // The shortest of three runs: a run slowed down by a busy machine would put
  // most instants after the end of the runs that follow.
  const double runSeconds = ShortestRun(uninterrupted);
  std::random_device seed;
  std::uint32_t seedValue = seed();
  std::mt19937 instants(seedValue);
  std::uniform_real_distribution<double> at(0, runSeconds);
  int killed = 0, differing = 0;
  for (int trial = 0; trial < 30; ++trial) {
    ManyListsTree tree;
    double instant = at(instants);
    killed += CountingKilledAfter(tree, instant);
    ProgramResult next = tree.RunWithControl();
    EXPECT_EQ(next.exitCode, 0) << next.err;
    std::string differences = Differences(tree.State(), uninterrupted);
    differing += !differences.empty();
    EXPECT_EQ(differences, "") << "killed after " << instant << " s (seed " << seedValue << ")\n" << next.err;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(killed, 10) << "a run takes " << runSeconds << " s";
}

// The sysop's ordinary edits of a list between a killed run and the next.
struct ListEdit {
  const char* what;
  std::string (*edit)(const std::string&);
};

const ListEdit kEdits[] = {
    {"a line added at the top", [](const std::string& t) { return "NEW.ZIP        Uploaded today\r\n" + t; }},
    {"a line added in the middle",
     [](const std::string& t) {
       std::size_t middle = t.find('\n', t.size() / 2) + 1;
       return t.substr(0, middle) + "MID.ZIP        Uploaded today\r\n" + t.substr(middle);
     }},
    {"a line added at the end", [](const std::string& t) { return t + "END.ZIP        Uploaded today\r\n"; }},
    {"another entry's description changed",
     [](const std::string& t) { return t.substr(0, t.find(kQuietEntry)) + "QUIET.ZIP      [    4] Still\r\n"; }},
    {"another entry removed", [](const std::string& t) { return t.substr(0, t.find(kQuietEntry)); }},
};

void EditLists(const ManyListsTree& tree, const ListEdit& edit) {
  for (int a = 0; a < kAreas; ++a) {
    std::string list = AreaDir(a) + "\\FILES.BBS";
    tree.Write(list, edit.edit(tree.Read(list).value_or("")));
  }
}

std::map<std::string, std::string> WithoutBackups(std::map<std::string, std::string> state) {
  for (int a = 0; a < kAreas; ++a) state.erase(AreaDir(a) + "\\FILES.BAK");
  return state;
}

// A run killed at a random instant, then every list edited by the sysop, then
// one more run: the state of an uninterrupted run with the same edit.
TEST(RunJournal, RunsKilledAtRandomInstantsThenEditedEndAsOneUninterruptedRunWithTheEdit) {
  std::map<std::string, std::string> uninterrupted;
  const double runSeconds = ShortestRun(uninterrupted);
  std::vector<std::map<std::string, std::string>> expected;
  for (const ListEdit& edit : kEdits) {
    ManyListsTree tree;
    EXPECT_EQ(tree.RunWithControl().exitCode, 0);
    EditLists(tree, edit);
    expected.push_back(WithoutBackups(tree.State()));
  }
  std::random_device seed;
  std::uint32_t seedValue = seed();
  std::mt19937 instants(seedValue);
  std::uniform_real_distribution<double> at(0, runSeconds);
  // TALY_KILL_TRIALS asks for more trials than the suite's few.
  const int trials = std::getenv("TALY_KILL_TRIALS") != nullptr ? std::atoi(std::getenv("TALY_KILL_TRIALS")) : 10;
  int killed = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const std::size_t e = static_cast<std::size_t>(trial) % std::size(kEdits);
    ManyListsTree tree;
    double instant = at(instants);
    killed += CountingKilledAfter(tree, instant);
    EditLists(tree, kEdits[e]);
    ProgramResult next = tree.RunWithControl();
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(Differences(WithoutBackups(tree.State()), expected[e]), "")
        << "killed after " << instant << " s, then " << kEdits[e].what << " (seed " << seedValue << ")\n"
        << next.err;
  }
  EXPECT_GT(killed, trials / 4) << "a run takes " << runSeconds << " s";
}

// Appends a line to a list as the BBS does when a caller uploads a file: open,
// write at the end, close.
void AppendLine(const std::string& hostPath, const std::string& line) {
  std::FILE* file = std::fopen(hostPath.c_str(), "ab");
  ASSERT_NE(file, nullptr);
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

// Lines appended to random lists at random instants while counting and
// initialisation runs work on them: none is lost, and a counting run's lists
// are an uninterrupted run's with the lines behind.
TEST(RunJournal, LinesAppendedDuringRunsAreNeverLost) {
  std::map<std::string, std::string> uninterrupted;
  const double runSeconds = ShortestRun(uninterrupted);
  std::random_device seed;
  std::uint32_t seedValue = seed();
  std::mt19937 pick(seedValue);
  int appended = 0, lost = 0;
  for (int trial = 0; trial < 6; ++trial) {
    const bool init = trial % 2 == 1;
    ManyListsTree tree;
    std::map<int, std::string> lines;  // of each area, in order
    ProgramRun program = tree.Counting();
    if (init) program.arguments = {"/cc:\\taly.ctl", "/i", "*"};
    {
      BackgroundProgram run(program);
      ASSERT_TRUE(run.Started());
      auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(runSeconds * 1.5);
      for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
        int area = static_cast<int>(pick() % kAreas);
        std::string line = "UP" + std::to_string(trial) + "X" + std::to_string(n) + ".ZIP   Uploaded during the run\r\n";
        AppendLine(tree.Host(AreaDir(area) + "\\FILES.BBS"), line);
        lines[area] += line;
        ++appended;
        std::this_thread::sleep_for(std::chrono::microseconds(pick() % 2000));
      }
      EXPECT_EQ(run.Wait().exitCode, 0);
    }
    for (const auto& [area, added] : lines) {
      const std::string listPath = AreaDir(area) + "\\FILES.BBS";
      std::string list = tree.Read(listPath).value_or("");
      for (std::size_t at = 0, end = 0; at < added.size(); at = end) {
        end = added.find('\n', at) + 1;
        std::string name = added.substr(at, added.find(' ', at) - at);
        std::size_t line = list.find("\n" + name + " ");
        lost += line == std::string::npos;
        EXPECT_NE(line, std::string::npos) << name << " lost from " << listPath << (init ? " by /i" : "")
                                           << " (seed " << seedValue << ")";
        if (line != std::string::npos) list.erase(line + 1, list.find('\n', line + 1) - line);
      }
      // Without the lines, a counting run's list is an uninterrupted run's.
      if (!init) {
        EXPECT_EQ(list, uninterrupted[listPath]) << listPath << " (seed " << seedValue << ")";
      }
    }
  }
  EXPECT_EQ(lost, 0);
  EXPECT_GT(appended, 30) << "a run takes " << runSeconds << " s";
}

std::string LinkText(const std::string& hostPath) {
  std::error_code ec;
  return std::filesystem::read_symlink(hostPath, ec).string();
}

// Two areas whose lists are links to one file, and a stat file that is a link:
// the file behind the links gets every download once, in one rewrite, with its
// backup beside it; the links stay links.
TEST(RunJournal, ListsAndStatFileThatAreLinksAreReplacedBehindTheLinks) {
  BbsTree tree;
  tree.Write("c:\\taly.ctl",
             "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nBBSLog c:\\logs\\bbs.log\r\n"
             "Statistics c:\\taly.sta\r\n");
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\nMirror c:\\files\\mirror\r\n");
  tree.Write("c:\\store\\util.lst", "FOO.ZIP        [  3] Foo\r\n");
  MakeHostDirs(tree.Host("c:\\files\\util"));
  MakeHostDirs(tree.Host("c:\\files\\mirror"));
  MakeHostDirs(tree.Host("c:\\stats"));
  ASSERT_EQ(::symlink("../../store/util.lst", tree.Host("c:\\files\\util\\FILES.BBS").c_str()), 0);
  ASSERT_EQ(::symlink(tree.Host("c:\\store\\util.lst").c_str(), tree.Host("c:\\files\\mirror\\FILES.BBS").c_str()), 0);
  ASSERT_EQ(::symlink("stats/taly.sta", tree.Host("c:\\taly.sta").c_str()), 0);
  tree.Write("c:\\stats\\taly.sta", "");  // no file is made through a dangling link
  tree.Write("c:\\logs\\bbs.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\MIRROR\\FOO.ZIP"));

  ProgramResult run = tree.RunWithControl();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(tree.Read("c:\\store\\util.lst"), "FOO.ZIP        [  5] Foo\r\n") << run.err;
  // The backup takes the real file's name with the extension its link's spelling gives.
  EXPECT_EQ(HostDirectoryNames(tree.Host("c:\\store")), (std::vector<std::string>{"util.BAK", "util.lst"}));
  EXPECT_EQ(ReadHostFile(tree.Host("c:\\store") + "/util.BAK"), "FOO.ZIP        [  3] Foo\r\n");
  EXPECT_EQ(LinkText(tree.Host("c:\\files\\util\\FILES.BBS")), "../../store/util.lst");
  EXPECT_EQ(LinkText(tree.Host("c:\\files\\mirror\\FILES.BBS")), tree.Host("c:\\store\\util.lst"));
  EXPECT_EQ(HostDirectoryNames(tree.Host("c:\\files\\util")), std::vector<std::string>{"FILES.BBS"});
  EXPECT_EQ(LinkText(tree.Host("c:\\taly.sta")), "stats/taly.sta");
  EXPECT_EQ(StatTotals(tree.Read("c:\\stats\\taly.sta").value_or("")),
            (std::map<std::string, std::uint16_t>{{"c:\\files\\mirror\\foo.zip", 1}, {"c:\\files\\util\\foo.zip", 1}}));
}

// Run as root over a tree whose user laid links to root's files: nothing is
// written behind them, no file is made through a dangling one, and the removal
// of stale temporary files spares every name that is not one of its own.
TEST(RunJournal, AsRootNothingIsWrittenThroughAnotherUsersLinks) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can lay links of other users";
  constexpr uid_t kBbsUser = 4321;
  BbsTree tree;
  tree.Write("c:\\taly.ctl",
             "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nBBSLog c:\\max\\max.log\r\n"
             "MailerLog c:\\logs\\mailer.log\r\nStatistics c:\\taly.sta\r\n");
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\nGames c:\\files\\games\r\n");
  tree.Write("c:\\files\\games\\FILES.BBS", "DOOM.ZIP       [  1] Doom\r\n");
  tree.Write("c:\\root-only\\passwd", "FOO.ZIP        [  3] Foo\r\n");
  MakeHostDirs(tree.Host("c:\\files\\util"));
  ::chmod(tree.Host("c:\\root-only").c_str(), 0700);
  const std::string list = tree.Host("c:\\files\\util\\FILES.BBS");
  ASSERT_EQ(::symlink(tree.Host("c:\\root-only\\passwd").c_str(), list.c_str()), 0);
  ASSERT_EQ(::lchown(list.c_str(), kBbsUser, kBbsUser), 0);
  const std::string positions = tree.Host("c:\\max\\max.tly");
  MakeHostDirs(tree.Host("c:\\max"));
  ASSERT_EQ(::symlink(tree.Host("c:\\root-only\\new.tly").c_str(), positions.c_str()), 0);
  ASSERT_EQ(::lchown(positions.c_str(), kBbsUser, kBbsUser), 0);
  tree.Write("c:\\root-only\\.notes.txt.taly-3999999-abc", "not the program's");
  tree.Write("c:\\.my-own-notes.taly-3999999-Zz9", "not the program's either");
  tree.Write("c:\\max\\max.log", Dl("C:\\FILES\\GAMES\\DOOM.ZIP"));
  tree.Write("c:\\logs\\mailer.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\GAMES\\DOOM.ZIP"));

  ProgramResult run = tree.RunWithControl();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(tree.Read("c:\\root-only\\passwd"), "FOO.ZIP        [  3] Foo\r\n");
  EXPECT_EQ(HostDirectoryNames(tree.Host("c:\\root-only")),
            (std::vector<std::string>{".notes.txt.taly-3999999-abc", "passwd"}));
  EXPECT_TRUE(std::filesystem::is_symlink(list));
  EXPECT_TRUE(std::filesystem::is_symlink(positions));
  EXPECT_TRUE(tree.Exists("c:\\.my-own-notes.taly-3999999-Zz9"));
  EXPECT_NE(run.err.find(list + " is a symbolic link whose owner neither is root nor owns " +
                         tree.Host("c:\\root-only\\passwd") + ": nothing is written behind it"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("position file c:\\max\\max.tly can't be written (" + positions + " is a symbolic link to " +
                         tree.Host("c:\\root-only\\new.tly") + ", which does not exist: no file is made through it)"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(tree.Read("c:\\files\\games\\FILES.BBS"), "DOOM.ZIP       [  2] Doom\r\n");
}

// The activity log and the upload log are appended to under the same rule.
TEST(RunJournal, AsRootNoLogIsAppendedToThroughAnotherUsersLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can lay links of other users";
  for (const char* keyword : {"LogFile", "UploadLog"}) {
    BbsTree tree;
    tree.Write("c:\\taly.ctl", "CounterStyle 1\r\nCounterLength 3\r\nBBSLog c:\\max\\max.log\r\n" +
                                   std::string(keyword) + " c:\\taly.log\r\n");
    tree.Write("c:\\root-only\\shadow", "root:x\n");
    const std::string log = tree.Host("c:\\taly.log");
    ASSERT_EQ(::symlink(tree.Host("c:\\root-only\\shadow").c_str(), log.c_str()), 0);
    ASSERT_EQ(::lchown(log.c_str(), 4321, 4321), 0);
    ProgramResult run = tree.RunWithControl();
    EXPECT_EQ(run.exitCode, 1) << keyword << run.err;
    EXPECT_NE(run.err.find("is a symbolic link whose owner neither is root nor owns " +
                           tree.Host("c:\\root-only\\shadow") + ": nothing is written behind it"),
              std::string::npos)
        << keyword << run.err;
    EXPECT_EQ(tree.Read("c:\\root-only\\shadow"), "root:x\n") << keyword;
  }
}

// Run as root, a rewritten list keeps its owner and group; elsewhere the
// system does not let a run give a file away, and the test has nothing to show.
TEST(RunJournal, ReplacedListKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a list to another user";
  BbsTree tree;
  tree.Write("c:\\taly.ctl",
             "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nBBSLog c:\\logs\\bbs.log\r\n");
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
  tree.Write("c:\\files\\util\\FILES.BBS", "FOO.ZIP        [  3] Foo\r\n");
  tree.Write("c:\\logs\\bbs.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP"));
  const std::string list = tree.Host("c:\\files\\util\\FILES.BBS");
  ASSERT_EQ(::chown(list.c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chmod(list.c_str(), 0640), 0);
  ProgramResult run = tree.RunWithControl();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS"), "FOO.ZIP        [  4] Foo\r\n");
  struct stat st;
  ASSERT_EQ(::stat(list.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace taly::testing
