// Child processes for the end-to-end tests on POSIX hosts.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "support/run_program.h"
#include "support/test_files.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace taly::testing {
namespace {

// Merging through a map gives the child each name once, with the value from extra where both have
// one.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    // Split at the first '=', so "A=b=c" is the name A with the value "b=c"; an entry without one
    // is dropped.
    std::size_t eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : extra) merged[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : merged) out.push_back(name + "=" + value);
  return out;
}

// The pointers lead into the strings' own buffers, so strings must outlive the result and stay
// unchanged. The null pointer ends the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

BackgroundProgram::BackgroundProgram(const ProgramRun& run) {
  std::string outPath = capture_ / "stdout";
  std::string errPath = capture_ / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in order: the capture files are opened before the directory changes, so their
  // paths still resolve against ours.
  if (!run.workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory.c_str());
  std::vector<std::string> argv{run.program};
  argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
  std::vector<std::string> envp = MergedEnvironment(run.environment);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(envp);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, run.program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // After a failed start process_ stays kNone, and Wait() gives the default result with exit code
  // -1.
  if (rc == 0) process_ = pid;
}

// Members are destroyed after this body, so the child has ended before capture_ removes its
// directory.
BackgroundProgram::~BackgroundProgram() { Kill(); }

std::string BackgroundProgram::ErrorSoFar() const { return ReadHostFile(capture_ / "stderr").value_or(""); }

ProgramResult BackgroundProgram::Wait() {
  // Once waitpid has collected the child, the system may reuse its pid; ended_ keeps later calls
  // from waiting for or killing another process.
  if (!Started() || ended_) return result_;
  int status = 0;
  waitpid(static_cast<pid_t>(process_), &status, 0);
  ended_ = true;
  // A child ended by a signal has no exit status, so exitCode stays -1.
  if (WIFEXITED(status)) result_.exitCode = WEXITSTATUS(status);
  result_.out = ReadHostFile(capture_ / "stdout").value_or("");
  result_.err = ReadHostFile(capture_ / "stderr").value_or("");
  return result_;
}

void BackgroundProgram::Kill() {
  if (!Started() || ended_) return;
  kill(static_cast<pid_t>(process_), SIGKILL);
  Wait();
}

ProgramResult RunProgram(const ProgramRun& run) {
  BackgroundProgram program(run);
  return program.Wait();
}

std::string BuiltProgram(const std::string& name) { return std::string(TALY_BUILD_DIR) + "/" + name; }

}  // namespace taly::testing
