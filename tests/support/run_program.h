// Runs the built program as a child process, in a chosen directory and with extra
// environment variables, and captures its exit code, standard output and standard
// error byte for byte.
#pragma once

#include <map>
#include <string>
#include <vector>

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

// The host path of one of the built programs (taly, taly2, taly-dos), from the
// build's test definitions.
std::string BuiltProgram(const std::string& name);

}  // namespace taly::testing
