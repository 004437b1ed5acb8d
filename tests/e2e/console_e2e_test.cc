// The console's character set: on a terminal whose locale is UTF-8 the program's
// code page 437 bytes arrive as their Unicode characters; in a file or a pipe they
// arrive exactly as written; TALY_CONSOLE forces either form. The terminal is a
// pseudo-terminal in raw mode, so that it passes every byte through unchanged.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "e2e/bbs_tree.h"
#include "support/run_program.h"

extern char** environ;

namespace taly::testing {
namespace {

// A control file whose second line is no keyword: the run prints a progress line
// and the line as written, with its code page 437 letters, and ends.
const char kControl[] = "CounterStyle 1\r\nGr\x94\xe1" "e x\r\n";
const char kMessagesCp437[] = "\xfe Reading config...\n  Unknown config line in taly.ctl\n"
                              "  (Line 2, \"Gr\x94\xe1" "e x\")\n";
const char kMessagesUtf8[] = "\xe2\x96\xa0 Reading config...\n  Unknown config line in taly.ctl\n"
                             "  (Line 2, \"Gr\xc3\xb6\xc3\x9f" "e x\")\n";

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The environment of this process with the given variables set on top.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    if (extra.count(entry.substr(0, entry.find('='))) == 0) out.push_back(entry);
  }
  for (const auto& [name, value] : extra) out.push_back(name + "=" + value);
  return out;
}

// Runs the tree's program with standard output and standard error on one raw
// pseudo-terminal; gives everything the terminal received and the exit code.
ProgramResult RunOnTerminal(const BbsTree& tree, const std::map<std::string, std::string>& env) {
  ProgramResult result;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return result;
  std::string slavePath = ::ptsname(master);
  int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  posix_spawn_file_actions_addclose(&actions, master);
  posix_spawn_file_actions_addchdir_np(&actions, tree.Host("c:\\").c_str());
  std::vector<std::string> argv{BuiltProgram("taly"), "/cc:\\taly.ctl"};
  std::vector<std::string> envp = EnvironmentWith(env);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(envp);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(slave);
  if (rc != 0) return result;
  // Reading ends with EIO once the program has closed the terminal and all was read.
  char buffer[4096];
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

TEST(Console, UnicodeOnAUtf8TerminalAndBytesElsewhere) {
  struct Case {
    const char* what;
    bool terminal;
    const char* locale;
    const char* forced;  // TALY_CONSOLE
    const char* messages;
  } cases[] = {
      {"UTF-8 terminal", true, "C.UTF-8", "", kMessagesUtf8},
      {"terminal of another character set", true, "C", "", kMessagesCp437},
      {"UTF-8 terminal, bytes forced", true, "C.UTF-8", "cp437", kMessagesCp437},
      {"files under a UTF-8 locale", false, "C.UTF-8", "", kMessagesCp437},
      {"files, Unicode forced", false, "C", "utf8", kMessagesUtf8},
  };
  for (const Case& c : cases) {
    BbsTree tree;
    tree.Write("c:\\taly.ctl", kControl);
    std::map<std::string, std::string> env = tree.environment;
    env["LC_ALL"] = c.locale;
    env["TALY_CONSOLE"] = c.forced;
    if (c.terminal) {
      ProgramResult r = RunOnTerminal(tree, env);
      EXPECT_EQ(r.exitCode, 1) << c.what;
      EXPECT_EQ(r.out, std::string(kBannerText) + c.messages) << c.what;
    } else {
      tree.environment = env;
      ProgramResult r = tree.RunWithControl();
      EXPECT_EQ(r.exitCode, 1) << c.what;
      EXPECT_EQ(r.out, kBannerText) << c.what;
      EXPECT_EQ(r.err, c.messages) << c.what;
    }
  }
}

}  // namespace
}  // namespace taly::testing
