// The control file reader. Input: the control file, then the file that an
// ExcludeFromList line may name as c:\exclude.txt. The result is one of the
// reader's codes; the settings it accepts lie in their ranges; a second read
// into the same settings gives the same.
#include <cctype>

#include "config/control_file.h"
#include "fuzz_support.h"

using namespace taly;
using namespace taly::fuzzing;

namespace {

// Whether the text names a path into the host's device or process trees, whose
// files never end or wait for input: the reader reads what the sysop names, so
// such inputs say nothing about it.
bool NamesDeviceFiles(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '/' && text[i] != '\\') continue;
    std::string next;
    for (std::size_t j = i + 1; j < text.size() && next.size() < 4; ++j)
      next += static_cast<char>(std::tolower(static_cast<unsigned char>(text[j])));
    if (next.rfind("dev", 0) == 0 || next.rfind("proc", 0) == 0) return true;
  }
  return false;
}

bool AllEndIn(const StringList& list, char last) {
  for (ListItem item : list)
    if (item.text.empty() || item.text.back() != last) return false;
  return true;
}

bool NoLowerCase(const StringList& list) {
  for (ListItem item : list)
    for (char c : item.text)
      if (c >= 'a' && c <= 'z') return false;
  return true;
}

void CheckAccepted(const Settings& s) {
  Require(s.CounterStyle >= 1 && s.CounterStyle <= 4 && s.CounterLength >= 1 && s.CounterLength <= 6,
          "accepted settings have a counter style and length in range");
  Require(s.Top >= 1 && s.Top <= 100 && s.MaxDescLen >= 0 && s.MaxDescLen <= 1024, "Top and MaxDescLen in range");
  Require(s.TabulateVal1 >= 0 && s.TabulateVal1 <= 40 && s.TabulateVal2 >= 0 && s.TabulateVal2 <= 40,
          "the tabulate columns in range");
  Require(!s.MailerString.empty() && s.MailerString.Text(s.MailerString.size() - 1) == "DL-",
          "DL- is the last search string");
  Require(AllEndIn(s.IgnorePath, '\\'), "every IgnorePath ends in a backslash");
  Require(NoLowerCase(s.ExcludeFromList), "ExcludeFromList patterns are upper case");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts = SplitInput(data, size, 2);
  if (NamesDeviceFiles(parts[0])) return 0;
  ScratchDrive& drive = ScratchDrive::Fresh();
  drive.Write("taly.ctl", parts[0]);
  drive.Write("exclude.txt", parts[1]);
  Settings settings;
  ControlFileDiagnostics diagnostics;
  ControlFileResult result = ReadControlFile("c:\\taly.ctl", settings, diagnostics);
  Require(result >= kControlOk && result <= kControlNoTextLine, "the result is one of the reader's codes");
  if (result == kControlIllegalLine || result == kControlUnknownKeyword)
    Require(diagnostics.lineNumber >= 1, "a refused line has its number");
  if (result == kControlOk || result == kControlNoAreaConfig) CheckAccepted(settings);
  ControlFileDiagnostics again;
  std::size_t mailerStrings = settings.MailerString.size();
  Require(ReadControlFile("c:\\taly.ctl", settings, again) == result, "a second read gives the same result");
  Require(again.lineNumber == diagnostics.lineNumber && again.lineCopy == diagnostics.lineCopy,
          "a second read stops at the same line");
  Require(settings.MailerString.size() == mailerStrings, "a second read starts from the defaults");
  return 0;
}
