// The control file reader: fills Settings from the control file and checks the
// combination of settings, giving one of the result codes below.
#pragma once

#include <string>

#include "config/settings.h"

namespace taly {

enum ControlFileResult : int {
  kControlOk = 0,
  kControlCannotOpen = 1,
  kControlIllegalLine = 2,      // a line without a blank after its keyword
  kControlBadCounterStyle = 3,
  kControlBadCounterLength = 4,
  kControlBadMaxFileAreas = 5,
  kControlUnknownKeyword = 6,
  kControlNoAreaConfig = 7,     // a warning: the run goes on
  kControlNeedCounterStyle = 8,
  kControlNeedCounterLength = 9,
  kControlBadTop = 10,
  kControlBadTruncateDesc = 11,  // MaxDescLen
  kControlBadSortBy = 12,
  kControlBadSortOrder = 13,
  kControlNoSortOrder = 14,
  kControlBadTabulateValue = 15,
  kControlMaxFilesWithoutFArea = 16,
  kControlBadTabulateSyntax = 17,
  kControlBadPageLength = 18,
  kControlNoBBSLine = 19,
  kControlNoTextLine = 20,
  kControlBadTroubleExitCode = 21,
  kControlBadRecentDays = 22,
};

// What the run driver prints with kControlIllegalLine and kControlUnknownKeyword:
// the number of the line being read (every line counts, comments included) and
// that line as read, stripped of its end but in its case as written.
struct ControlFileDiagnostics {
  int lineNumber = 0;
  std::string lineCopy;
};

// Reads the control file into settings (reset to their defaults first; LogList
// is left to the caller) and gives a ControlFileResult.
ControlFileResult ReadControlFile(const std::string& path, Settings& settings, ControlFileDiagnostics& diagnostics);

// Cuts a line at its first blank into keyword and value; false when it has none.
bool SplitKeywordValue(const std::string& line, std::string& keyword, std::string& value);

// Expands %NAME% references (upper-cased names looked up in the environment,
// "EnvNotFound" for undefined ones, "%%" for one "%") and lowers the result.
std::string ExpandEnvironment(const std::string& text);

}  // namespace taly
