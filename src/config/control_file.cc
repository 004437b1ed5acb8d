// Reading the control file line by line into Settings, and the checks of the
// finished settings that follow the last line.
#include "config/control_file.h"

#include <cerrno>
#include <utility>

#include "config/keyword_table.h"
#include "config/line_text.h"
#include "config/piece_reader.h"
#include "config/text_file.h"
#include "lists/text_case.h"
#include "platform/errors.h"

namespace taly {

namespace {

// Puts every setting back to its default; the caller's log list stays as it is.
void ResetSettings(Settings& settings) {
  StringList logList = std::move(settings.LogList);
  settings = Settings{};
  settings.LogList = std::move(logList);
}

// Applies one stripped line, given in its case as written: comments and empty
// lines do nothing, every other line must be a keyword, a blank and a value.
ControlFileResult ApplyLine(const std::string& written, Settings& settings) {
  std::string line = ToLowerAscii(written);
  if (line.empty() || line[0] == ';') return kControlOk;
  std::string keyword;
  std::string value;
  if (!SplitKeywordValue(line, keyword, value)) return kControlIllegalLine;
  std::string_view writtenValue = std::string_view(written).substr(keyword.size() + 1);
  return ApplyKeyword(keyword, KeywordValue{value, writtenValue}, settings);
}

ControlFileResult ReadLines(const std::string& text, Settings& settings, ControlFileDiagnostics& diagnostics) {
  PieceReader reader(text);
  std::string line;
  while (reader.Next(line)) {
    ++diagnostics.lineNumber;
    StripLineEnd(line);
    diagnostics.lineCopy = line;
    ControlFileResult result = ApplyLine(diagnostics.lineCopy, settings);
    if (result != kControlOk) return result;
  }
  return kControlOk;
}

// The checks of the whole set, in the order in which their codes take precedence.
ControlFileResult CheckCombination(Settings& settings) {
  if (settings.MaxFilesIdx && !settings.FArea) return kControlMaxFilesWithoutFArea;
  if (settings.CounterStyle == 0) return kControlNeedCounterStyle;
  if (settings.CounterLength == 0) return kControlNeedCounterLength;
  if (settings.MaxFileAreas == 0) settings.MaxFileAreas = 1024;
  if (settings.SortBy != 0 && settings.SortOrder == 0) return kControlNoSortOrder;
  if (settings.BBSOut && !settings.BBSLine) return kControlNoBBSLine;
  if (settings.TextOut && !settings.TextLine) return kControlNoTextLine;
  if (!settings.FArea && !settings.AsciiAreaFile) return kControlNoAreaConfig;
  return kControlOk;
}

// An empty name (a bare /c) names no file: it fails as opening one would, and
// never reaches the host, where it would name the current directory.
bool ReadControlText(const std::string& path, std::string& text) {
  if (path.empty()) {
    platform::SetLastErrorFromSystem(ENOENT);
    return false;
  }
  return ReadTextFile(path, platform::Share::DenyWrite, text) == platform::OpenResult::Ok;
}

}  // namespace

bool SplitKeywordValue(const std::string& line, std::string& keyword, std::string& value) {
  std::size_t blank = line.find(' ');
  if (blank == std::string::npos) return false;
  keyword = line.substr(0, blank);
  value = line.substr(blank + 1);
  return true;
}

ControlFileResult ReadControlFile(const std::string& path, Settings& settings, ControlFileDiagnostics& diagnostics) {
  ResetSettings(settings);
  diagnostics = ControlFileDiagnostics{};
  std::string text;
  if (!ReadControlText(path, text)) return kControlCannotOpen;
  ControlFileResult result = ReadLines(text, settings, diagnostics);
  if (result != kControlOk) return result;
  settings.MailerString.Append("DL-");
  return CheckCombination(settings);
}

}  // namespace taly
