// The state directory end to end: with TALY_STATE_DIR or StateDir, the run
// journal and the initialisation mark live there, so the control file can sit
// in a directory the run cannot write (the Debian layout: /etc/taly and
// /var/lib/taly).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "e2e/bbs_tree.h"

namespace taly::testing {
namespace {

const std::string kControl =
    "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\bbs\\areas.txt\r\nBBSLog c:\\bbs\\bbs.log\r\n"
    "Statistics c:\\bbs\\taly.sta\r\n";

// TALY_STATE_DIR as a sysop sets it: a host path on a POSIX host, a DOS path
// (drive C: is the tree) for talyw.exe, which takes every path as a DOS path.
#ifdef _WIN32
constexpr char kHostSeparator = '\\';
std::string StateDirVariable(const BbsTree&) { return "c:\\var\\lib\\taly"; }
#else
constexpr char kHostSeparator = '/';
std::string StateDirVariable(const BbsTree& tree) { return tree.Host("c:\\var\\lib\\taly"); }
#endif

std::string Dl(const std::string& name) { return ": 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }

// The control file in c:\etc\taly, where nothing can be written: names the
// journal and the mark would take there are taken by directories (that stops
// root as well), and for another user the directory is read-only too.
struct DebianLayoutTree : BbsTree {
  explicit DebianLayoutTree(const std::string& extraControl = "") {
    Write("c:\\etc\\taly\\taly.ctl", kControl + extraControl);
    MakeHostDirs(Host("c:\\etc\\taly\\taly.tlj"));
    MakeHostDirs(Host("c:\\etc\\taly\\taly.tli"));
    MakeHostDirs(Host("c:\\var\\lib\\taly"));
    Write("c:\\bbs\\areas.txt", "Util c:\\bbs\\util\r\n");
    Write("c:\\bbs\\util\\FILES.BBS", "FOO.ZIP        [  3] Foo\r\n");
    Write("c:\\bbs\\bbs.log", Dl("C:\\BBS\\UTIL\\FOO.ZIP"));
#ifndef _WIN32
    ::chmod(Host("c:\\etc\\taly").c_str(), 0555);
#endif
  }
  ~DebianLayoutTree() {
#ifndef _WIN32
    ::chmod(Host("c:\\etc\\taly").c_str(), 0755);  // so that the temporary tree can go
#endif
  }
  ProgramResult Taly(const std::vector<std::string>& arguments = {}) const {
    std::vector<std::string> all = {"/cc:\\etc\\taly\\taly.ctl"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return Run(all);
  }
  std::string List() const { return Read("c:\\bbs\\util\\FILES.BBS").value_or("<none>"); }
};

TEST(StateDirectory, RunsWithTheControlFileWhereNothingCanBeWritten) {
  {
    DebianLayoutTree tree;
    ProgramResult beside = tree.Taly();
    EXPECT_EQ(beside.exitCode, 1) << "the journal could be written beside the control file: " << beside.err;
    EXPECT_NE(beside.err.find("c:\\etc\\taly\\taly.tlj"), std::string::npos) << beside.err;
    EXPECT_EQ(tree.List(), "FOO.ZIP        [  3] Foo\r\n");
  }
  {
    DebianLayoutTree tree;
    tree.environment["TALY_STATE_DIR"] = StateDirVariable(tree);
    ProgramResult counting = tree.Taly();
    EXPECT_EQ(counting.exitCode, 0) << counting.err;
    EXPECT_EQ(tree.List(), "FOO.ZIP        [  4] Foo\r\n");
    ProgramResult init = tree.Taly({"/i", "*"});
    EXPECT_EQ(init.exitCode, 0) << init.err;
    EXPECT_EQ(HostDirectoryNames(tree.Host("c:\\var\\lib\\taly")), std::vector<std::string>{})
        << "the journal and the mark go when their run is done";
  }
  {
    // The control file's own StateDir, here a DOS path, comes before the variable.
    DebianLayoutTree tree("StateDir c:\\var\\lib\\taly\r\n");
    tree.environment["TALY_STATE_DIR"] = StateDirVariable(tree) + "-nowhere";
    ProgramResult counting = tree.Taly();
    EXPECT_EQ(counting.exitCode, 0) << counting.err;
    EXPECT_EQ(tree.List(), "FOO.ZIP        [  4] Foo\r\n");
  }
}

// A journal in the state directory is the one a run finishes: a damaged one
// there stops the run, naming it, and the lists stay as they are.
TEST(StateDirectory, TheJournalThereIsTheOneTheRunFinds) {
  DebianLayoutTree tree;
  tree.environment["TALY_STATE_DIR"] = StateDirVariable(tree);
  tree.Write("c:\\var\\lib\\taly\\taly.tlj", "TALYJRNL but not a whole journal");
  ProgramResult run = tree.Taly();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("lib" + std::string(1, kHostSeparator) + "taly" + kHostSeparator + "taly.tlj"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("left alone"), std::string::npos) << run.err;
  EXPECT_EQ(tree.List(), "FOO.ZIP        [  3] Foo\r\n");
}

}  // namespace
}  // namespace taly::testing
