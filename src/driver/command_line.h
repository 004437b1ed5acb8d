// The switches of the command line: each argument is lowered and examined by its
// first two characters, but for the whole words --help and --version.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"

namespace taly {

struct CommandLine {
  std::string controlFile;        // /c<path>, else the default beside the program
  RunFlags flags;
  bool initRun = false;           // /i: the arguments after it are area patterns
  bool reportRun = false;         // /s
  bool helpRequested = false;     // /?, /h or --help: later arguments are not looked at
  bool versionRequested = false;  // --version: later arguments are not looked at
  std::string illegalArgument;    // the lowered argument that is no switch
  bool illegal = false;
  std::vector<std::string> runArguments;  // the arguments after the program name
};

// Reads the arguments (without the program name) in order. Reading stops at the
// help switch, at --version, at /i and at the first illegal argument. --help and
// --version count only written out whole (in any case); every other argument
// is examined by its first two characters.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::string& defaultControlFile);

// TALY.CTL in the directory of the program's own path.
std::string DefaultControlFile(const std::string& programPath);

}  // namespace taly
