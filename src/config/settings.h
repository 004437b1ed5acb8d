// Settings: one field for each control-file keyword, filled once by the control
// file reader and read by every other part of the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lists/string_list.h"

namespace taly {

// The values of the SortBy setting: how the initialisation sorts a block of entries.
enum SortByValue : std::int16_t { kSortByName = 1, kSortByDate = 2 };

// The values of the SortOrder setting.
enum SortOrderValue : std::int16_t { kSortOrderAscending = 1, kSortOrderDescending = 2 };

// The text and BBS outputs of a report over a period of the download history; a
// line template left out is the all-time report's.
struct PeriodOutputs {
  std::optional<std::string> TextOut;
  std::optional<std::string> TextLine;
  StringList TextHeader;
  StringList TextFooter;
  std::optional<std::string> BBSOut;
  std::optional<std::string> BBSLine;
  StringList BBSHeader;
  StringList BBSFooter;

  // Whether any output of the period is named.
  bool Any() const { return TextOut || BBSOut; }
};

struct Settings {
  std::optional<std::string> FArea;
  std::optional<std::string> LogFile;
  StringList LogList;  // BBSLog and MailerLog, in file order
  std::int16_t CounterStyle = 0;
  std::int16_t CounterLength = 0;
  std::int16_t MaxFileAreas = 0;
  bool IgnoreTic = false;
  bool ZeroPadd = false;
  StringList MailerString;  // as written; "DL-" always last
  std::optional<std::string> UploadLog;
  StringList IgnorePath;  // each entry ends in a backslash
  bool Debug = false;
  bool KillHardSpace = false;
  std::optional<std::string> Statistics;
  std::optional<std::string> History;  // the download history, a line a day, area and file
  std::int16_t RecentDays = 7;         // the period of the Recent report: the last days up to today
  PeriodOutputs Recent;                // report: the last RecentDays days
  PeriodOutputs Month;                 // report: the last calendar month
  std::int16_t Top = 25;
  std::optional<std::string> BBSOut;
  std::optional<std::string> TextOut;
  StringList ExcludeFromList;  // upper case
  std::int32_t Priority = 0;    // 0 unchanged, 1 idle, 2 regular, 3 time-critical, 4 foreground server
  bool TicFile = false;         // true: the .tic name comes before its file
  std::int16_t MaxDescLen = 0;
  std::int16_t SortBy = 0;     // 0 unset, or a SortByValue
  std::int16_t SortOrder = 0;  // 0 unset, or a SortOrderValue
  std::optional<std::string> AsciiAreaFile;
  std::int16_t TabulateVal1 = 14;  // the value in the file less one
  std::int16_t TabulateVal2 = 32;
  std::optional<std::string> MaxFilesIdx;
  bool RelaxedIndexMatch = false;
  std::int16_t SkipLines = 0;
  bool FilenamesUppercase = false;
  StringList TextHeader;
  StringList TextFooter;
  std::optional<std::string> TextLine;
  StringList BBSHeader;
  StringList BBSFooter;
  std::optional<std::string> BBSLine;
  StringList BBSPageHeader;
  StringList BBSPageFooter;
  bool ShowOnlyIfExists = false;
  std::int16_t PageLength = 20;
  std::optional<std::string> HtmlOut;     // the report's HTML page
  std::int16_t TroubleExitCode = 0;       // 0: trouble ends a run with 0 as ever, else with this code
  std::optional<std::string> StateDir;    // where the run journal is kept, else beside the control file
  std::string HtmlTitle = "Top downloads";  // as written, in code page 437
};

// The flags of the command line, set once while the switches are read.
struct RunFlags {
  bool ForceScan = false;       // /f: logs are read from their start
  bool SkipFileLookup = false;  // /!: the report opens no listed file
  bool ShowTruthLine = false;   // /x
  bool NoSort = false;          // ns: the download list is not sorted
};

}  // namespace taly
