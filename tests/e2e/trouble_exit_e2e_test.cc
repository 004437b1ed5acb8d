// TroubleExitCode: a run that completed but skipped a log or a list, refused a
// name or left work pending ends with the code set, and without the setting
// with 0 as it always did.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/bbs_tree.h"

namespace taly::testing {
namespace {

const std::string kControl =
    "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\nBBSLog c:\\logs\\bbs.log\r\n"
    "Statistics c:\\taly.sta\r\n";

std::string Dl(const std::string& name) { return ": 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }

struct TroubleCase {
  const char* what;
  std::string log;
  std::string extraControl;
  std::vector<std::string> arguments;
  int troubleCode;  // the exit code with TroubleExitCode 7
};

TEST(TroubleExitCode, TroubleEndsARunWithTheCodeSetAndOnlyThen) {
  const std::vector<TroubleCase> cases = {
      {"a clean run", Dl("C:\\FILES\\UTIL\\FOO.ZIP"), "", {}, 0},
      {"a file that no list holds is no trouble", Dl("C:\\FILES\\UTIL\\NEW.ZIP"), "", {}, 0},
      {"a log that cannot be opened", Dl("C:\\FILES\\UTIL\\FOO.ZIP"), "MailerLog c:\\logs\\missing.log\r\n", {}, 7},
      {"a refused name", Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\..\\EVIL.ZIP"), "", {}, 7},
      {"a list that cannot be opened", Dl("C:\\FILES\\GONE\\FOO.ZIP"), "", {}, 7},
      {"/i over a list that cannot be opened", "", "", {"/i", "*"}, 7},
      {"/i over the lists there are", "", "", {"/i", "Util"}, 0},
  };
  for (const TroubleCase& c : cases) {
    for (bool set : {false, true}) {
      BbsTree tree;
      tree.Write("c:\\taly.ctl", kControl + c.extraControl + (set ? "TroubleExitCode 7\r\n" : ""));
      tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\nGone c:\\files\\gone\r\n");
      tree.Write("c:\\files\\util\\FILES.BBS", "FOO.ZIP        [  3] Foo\r\n");
      tree.Write("c:\\logs\\bbs.log", c.log);
      ProgramResult r = tree.RunWithControl(c.arguments);
      EXPECT_EQ(r.exitCode, set ? c.troubleCode : 0) << c.what << (set ? " with" : " without") << " the setting\n"
                                                     << r.err;
    }
  }
}

// A list that cannot be replaced stays pending: every run that still cannot
// finish it is a run with trouble.
TEST(TroubleExitCode, WorkLeftPendingIsTroubleOnEveryRun) {
  BbsTree tree;
  tree.Write("c:\\taly.ctl", kControl + "TroubleExitCode 7\r\n");
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
  tree.Write("c:\\files\\util\\FILES.BBS", "FOO.ZIP        [  3] Foo\r\n");
  tree.Write("c:\\logs\\bbs.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP"));
  std::filesystem::create_directory(tree.Host("c:\\files\\util\\FILES.BAK"));  // no backup can be kept
  ProgramResult first = tree.RunWithControl();
  EXPECT_EQ(first.exitCode, 7) << first.err;
  const std::string mark = "\xfe Work of the run of ";
  std::size_t at = first.err.find(mark);
  ASSERT_NE(at, std::string::npos) << first.err;
  std::string firstRun = first.err.substr(at + mark.size(), first.err.find(" stays pending", at) - at - mark.size());
  EXPECT_NE(first.err.find(mark + firstRun + " stays pending, the next run finishes it\n"), std::string::npos);
  // Every later run that cannot finish it says since when it waits: since the
  // first, also where it counts downloads of its own and writes its own journal.
  tree.Write("c:\\files\\games\\FILES.BBS", "DOOM.ZIP       [  1] Doom\r\n");
  tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\nGames c:\\files\\games\r\n");
  std::string log = Dl("C:\\FILES\\UTIL\\FOO.ZIP");
  for (int later = 0; later < 2; ++later) {
    log += Dl("C:\\FILES\\GAMES\\DOOM.ZIP");
    tree.Write("c:\\logs\\bbs.log", log);
    ProgramResult again = tree.RunWithControl();
    EXPECT_EQ(again.exitCode, 7) << again.err;
    EXPECT_NE(again.err.find(" stays pending, waiting since the run of " + firstRun + "; the next run finishes it\n"),
              std::string::npos)
        << again.err;
  }
}

TEST(TroubleExitCode, OnlyCodesThatMeanNothingElseAreAccepted) {
  for (const char* value : {"1", "126", "-2"}) {
    BbsTree tree;
    tree.Write("c:\\taly.ctl", kControl + "TroubleExitCode " + value + "\r\n");
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, 1) << value;
    EXPECT_NE(r.err.find("  Illegal TroubleExitCode (must be 0 or 2-125) in taly.ctl\n"), std::string::npos)
        << value << r.err;
  }
}

// TALY_TROUBLE_EXIT_CODE turns the setting on where the control file leaves it
// off (as the service does); the control file's own value wins; a value that
// means something else ends the run before it starts.
TEST(TroubleExitCode, TheVariableStandsInForTheSettingTheControlFileLeavesOut) {
  struct VariableCase {
    const char* value;
    std::string control;
    int exitCode;
  };
  const std::string refused = Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\..\\EVIL.ZIP");
  const std::vector<VariableCase> cases = {
      {"3", "", 3},
      {"3", "TroubleExitCode 7\r\n", 7},
      {"0", "", 0},
      {"", "", 0},
      {"1", "", 1},
      {"126", "", 1},
      {"3x", "", 1},
  };
  for (const VariableCase& c : cases) {
    BbsTree tree;
    tree.Write("c:\\taly.ctl", kControl + c.control);
    tree.Write("c:\\areas.txt", "Util c:\\files\\util\r\n");
    tree.Write("c:\\files\\util\\FILES.BBS", "FOO.ZIP        [  3] Foo\r\n");
    tree.Write("c:\\logs\\bbs.log", refused);
    tree.environment["TALY_TROUBLE_EXIT_CODE"] = c.value;
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, c.exitCode) << "TALY_TROUBLE_EXIT_CODE=" << c.value << "\n" << r.err;
    if (c.exitCode == 1) {
      EXPECT_NE(r.err.find(std::string("  Illegal TALY_TROUBLE_EXIT_CODE \"") + c.value + "\" (must be 0 or 2-125)\n"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(tree.Read("c:\\files\\util\\FILES.BBS").value_or(""), "FOO.ZIP        [  3] Foo\r\n");
    }
  }
}

}  // namespace
}  // namespace taly::testing
