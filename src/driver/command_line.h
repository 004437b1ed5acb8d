// The switches of the command line: each argument is lowered and examined by its
// first two characters.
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
  bool helpRequested = false;     // /? or /h: later arguments are not looked at
  std::string illegalArgument;    // the lowered argument that is no switch
  bool illegal = false;
  std::vector<std::string> runArguments;  // the arguments after the program name
};

// Reads the arguments (without the program name) in order. Reading stops at the
// help switch, at /i and at the first illegal argument.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::string& defaultControlFile);

// TALY.CTL in the directory of the program's own path.
std::string DefaultControlFile(const std::string& programPath);

}  // namespace taly
