// Wording of every control file result.
#include "driver/control_file_messages.h"

#include "driver/run_context.h"
#include "lists/text_format.h"
#include "platform/errors.h"

namespace taly {
namespace {

// Covers the results whose text needs no facts from the run. The results that need the path, the
// system's reason or the offending line are picked out by ControlFileMessage before it comes here.
const char* FixedMessage(ControlFileResult result) {
  switch (result) {
    case kControlBadCounterStyle: return "  Illegal CounterStyle in taly.ctl\n";
    case kControlBadCounterLength: return "  Illegal CounterLength (must be 1-6) in taly.ctl\n";
    case kControlBadMaxFileAreas: return "  Illegal MaxFileAres (must be 1-2048) in taly.ctl\n";
    // Unlike the other texts here this one is a warning: ControlFileAllowsRun lets the run go on
    // after it.
    case kControlNoAreaConfig: return "  Area.Dat and ASCII Areafile not specified. CD-ROM/Init Runs not possible.\n";
    case kControlNeedCounterStyle: return "  Need CounterStyle in taly.ctl\n";
    case kControlNeedCounterLength: return "  Need CounterLength in taly.ctl\n";
    case kControlBadTop: return "  Illegal Top (must be 1-100) in taly.ctl\n";
    case kControlBadTruncateDesc: return "  Illegal TruncateDesc (must be 0-1024) in taly.ctl\n";
    case kControlBadSortBy: return "  Illegal SortBy (must be either name or date) in taly.ctl\n";
    case kControlBadSortOrder: return "  Illegal SortOrder (must be ascending or descending) in taly.ctl\n";
    case kControlNoSortOrder: return "  You didn't specify SortOrder in taly.ctl\n";
    case kControlBadTabulateValue: return "  Illegal Tabulate value (must be 0-40) in taly.ctl\n";
    case kControlMaxFilesWithoutFArea: return "  You can't use Maxfiles.Idx without Area.Dat\n";
    case kControlBadTabulateSyntax: return "  Illegal Tabulate syntax (must be \"Tabulate val1 val2\")\n";
    case kControlBadPageLength: return "  Illegal page length (cannot be 0)\n";
    case kControlNoBBSLine: return "  Missing BBSLine statement (can't use BBSOut without BBSLine)\n";
    case kControlNoTextLine: return "  Missing TextLine statement (can't use TextOut without TextLine)\n";
    case kControlBadTroubleExitCode: return "  Illegal TroubleExitCode (must be 0 or 2-125) in taly.ctl\n";
    case kControlBadRecentDays: return "  Illegal RecentDays (must be 1-3660) in taly.ctl\n";
    // A result without a text gives an empty string, never null, so the caller can turn it into a
    // std::string.
    default: return "";
  }
}

std::string LineReference(const ControlFileDiagnostics& diagnostics) {
  return Format("  (Line %d, \"%s\")\n", diagnostics.lineNumber, diagnostics.lineCopy.c_str());
}

}  // namespace

// For kControlCannotOpen the system's reason is fetched here and not passed in, so call this
// before any other platform call can replace the last error. The path matters for that result
// alone, and the diagnostics only for the two results that quote a line.
std::string ControlFileMessage(ControlFileResult result, const std::string& path,
                               const ControlFileDiagnostics& diagnostics) {
  switch (result) {
    case kControlOk: return std::string();
    case kControlCannotOpen:
      return Format("  Can't open %s (%s)\n", path.c_str(), HostAndReason(path, platform::LastErrorText()).c_str());
    // The fixed text ends its own line, so the reference to the offending line follows on a second
    // one.
    case kControlIllegalLine: return "  Illegal config line in taly.ctl\n" + LineReference(diagnostics);
    case kControlUnknownKeyword: return "  Unknown config line in taly.ctl\n" + LineReference(diagnostics);
    default: return FixedMessage(result);
  }
}

}  // namespace taly
