// Switch reading: lowered arguments, the first two characters decide.
#include "driver/command_line.h"

#include "lists/text_case.h"
#include "platform/path_parts.h"

namespace taly {
namespace {

// The dash form is matched by the second character alone, so one slash spelling serves both: "-s"
// and "/s" both match "/s". The size test keeps a lone "-" or an empty argument from matching.
bool Is(const std::string& head, const char* slashForm) {
  return head == slashForm || (head.size() == 2 && head[0] == '-' && head[1] == slashForm[1]);
}

// Applies one lowered argument; false when reading must stop here.
bool ApplySwitch(const std::string& argument, CommandLine& line) {
  std::string head = argument.substr(0, 2);
  // The two whole words are compared before the head is used, because their head "--" matches no
  // switch and would end as illegal.
  if (argument == "--help") {
    line.helpRequested = true;
    return false;
  } else if (argument == "--version") {
    line.versionRequested = true;
    return false;
  } else if (Is(head, "/c")) {
    // A later /c replaces an earlier one, and a bare /c leaves the path empty instead of the
    // default.
    line.controlFile = argument.substr(2);
  } else if (Is(head, "/f")) {
    line.flags.ForceScan = true;
  } else if (Is(head, "/?") || Is(head, "/h")) {
    line.helpRequested = true;
    return false;
  } else if (Is(head, "/i")) {
    line.initRun = true;
    return false;
  } else if (Is(head, "/s")) {
    line.reportRun = true;
  } else if (Is(head, "/!")) {
    line.flags.SkipFileLookup = true;
  } else if (Is(head, "/x")) {
    line.flags.ShowTruthLine = true;
  } else if (head == "ns") {
    line.flags.NoSort = true;
  } else if (head != "nd") {
    // "nd" is accepted without effect; anything else unmatched lands here, an empty argument
    // included.
    line.illegal = true;
    line.illegalArgument = argument;
    return false;
  }
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::string& defaultControlFile) {
  CommandLine line;
  line.controlFile = defaultControlFile;
  line.runArguments = arguments;
  // Lowering works on the stored copy, one argument at a time, so those behind the stop keep their
  // case: "/I", "FILES*" is kept as "/i", "FILES*".
  for (std::string& argument : line.runArguments) {
    LowerAsciiInPlace(argument);
    if (!ApplySwitch(argument, line)) break;
  }
  return line;
}

std::string DefaultControlFile(const std::string& programPath) {
  // The program's own directory is never cut to the name limits of the build.
  const platform::PathLimits unlimited{programPath.size(), programPath.size(), programPath.size(), programPath.size()};
  platform::PathParts parts = platform::SplitPath(programPath, unlimited);
  return parts.drive + parts.directory + "TALY" + ".CTL";
}

}  // namespace taly
