// Runs the built program as a child process, in a chosen directory and with extra
// environment variables, and captures its exit code, standard output and standard
// error byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace taly::testing {

struct ProgramResult {
  int exitCode = -1;  // -1 when the program could not be started or was killed
  std::string out;
  std::string err;
};

struct ProgramRun {
  std::string program;                      // host path of the executable
  std::vector<std::string> arguments;       // after the program name
  std::string workingDirectory;             // host path; empty: the current one
  std::map<std::string, std::string> environment;  // added to (or replacing in) ours
};

ProgramResult RunProgram(const ProgramRun& run);

// A program started in the background, for tests in which two runs overlap. Its
// standard input is empty; its output is captured as by RunProgram.
class BackgroundProgram {
 public:
  // Starts the program; Started() tells whether that worked.
  explicit BackgroundProgram(const ProgramRun& run);
  // Kills the program if it still runs.
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool Started() const { return process_ != kNone; }
  // What the program has written to standard error so far.
  std::string ErrorSoFar() const;
  // Waits for the program to end and gives its result (once; later calls give
  // the same result).
  ProgramResult Wait();
  // Ends the program at once, as a crash or a kill -9 would, and waits for it.
  void Kill();

 private:
  static constexpr std::intptr_t kNone = -1;
  TempDir capture_;
  std::intptr_t process_ = kNone;  // pid or process handle
  bool ended_ = false;
  ProgramResult result_;
};

// The host path of one of the built programs (taly, taly2, taly-dos), from the
// build's test definitions.
std::string BuiltProgram(const std::string& name);

}  // namespace taly::testing
