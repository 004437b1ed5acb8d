// The control-file keywords (the 42 of the BBS's report and counting runs, then the
// HTML page's two, and the download history's): the value form each one reads and the setting it fills, with
// the range checks that stop the reading at once.
#include "config/keyword_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/control_file.h"
#include "config/line_text.h"
#include "config/piece_reader.h"
#include "config/text_file.h"
#include "config/value_forms.h"
#include "lists/text_case.h"

namespace taly {

namespace {

using Apply = ControlFileResult (*)(const KeywordValue&, Settings&);

// Maps each control-file keyword to a small function that converts its value and stores it in
// Settings. ApplyKeyword searches the table for the lowered keyword and calls the function found,
// whose result code goes straight back to the caller. Most entries only bind a field and its
// limits to a shared helper, which decides whether the lowered or the written form of the value is
// used and whether a repeated keyword replaces, adds or leaves things as they are. Checks that
// need more than one keyword are not made here.
struct Keyword {
  std::string_view name;
  Apply apply;
};

// A repeated keyword replaces the earlier path. The lowered value is enough even for %NAME%
// references, since ExpandEnvironment upper-cases a name before looking it up.
ControlFileResult SetPath(std::optional<std::string>& field, const KeywordValue& value) {
  field = PathValue(std::string(value.lowered));
  return kControlOk;
}

// Each occurrence adds an entry, so the list keeps the order of the file. BBSLog and MailerLog
// share one list this way.
ControlFileResult AppendPath(StringList& list, const KeywordValue& value) {
  list.Append(PathValue(std::string(value.lowered)));
  return kControlOk;
}

// Takes the value as written, because case matters in text that is put out. The string is a copy,
// as value only views characters held by the caller.
ControlFileResult SetText(std::optional<std::string>& field, const KeywordValue& value) {
  field = std::string(value.written);
  return kControlOk;
}

ControlFileResult AppendText(StringList& list, const KeywordValue& value) {
  list.Append(value.written);
  return kControlOk;
}

// Only the whole word "yes" counts, in upper or lower case. Any other value is accepted without an
// error and leaves the flag alone, so "no" after "yes" does not clear it.
ControlFileResult SetIfYes(bool& flag, const KeywordValue& value) {
  if (value.lowered == "yes") flag = true;
  return kControlOk;
}

// The value is not looked at: "Debug no" switches Debug on as well.
ControlFileResult SetOn(bool& flag) {
  flag = true;
  return kControlOk;
}

// Stores the number, then gives badCode when it lies outside low..high.
ControlFileResult SetNumber(std::int16_t& field, const KeywordValue& value, int low, int high,
                            ControlFileResult badCode) {
  // The check sees the number after it was cut to 16 bits, so 65537 passes as 1. A number out of
  // range stays in the field even though badCode is returned.
  field = NumberValue(value.lowered);
  return (field < low || field > high) ? badCode : kControlOk;
}

// The position in kWords plus one is the stored priority, so "timecritical" gives 3; reordering
// the words would change its meaning. An unknown word is no error and keeps the earlier priority,
// which lets SystemName carry an ordinary name such as "My BBS".
ControlFileResult SetPriorityWord(std::int32_t& priority, const KeywordValue& value) {
  static constexpr std::array<std::string_view, 4> kWords = {"idle", "regular", "timecritical", "foreground"};
  for (std::size_t i = 0; i < kWords.size(); ++i) {
    if (value.lowered == kWords[i]) priority = static_cast<std::int32_t>(i + 1);
  }
  return kControlOk;
}

// Sets 1 for the first word and 2 for the second; any other value gives badCode.
ControlFileResult SetChoice(std::int16_t& field, const KeywordValue& value, std::string_view first,
                            std::string_view second, ControlFileResult badCode) {
  // The word is tested before anything is stored, so a bad one leaves the field as it was, unlike
  // SetNumber.
  if (value.lowered != first && value.lowered != second) return badCode;
  field = value.lowered == first ? 1 : 2;
  return kControlOk;
}

// Only blanks separate words: a tab stays inside its word, so "10\t20" is one word. The results
// are views into text and must not outlive it.
std::vector<std::string_view> BlankSeparatedWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while ((pos = text.find_first_not_of(' ', pos)) != std::string_view::npos) {
    // For the last word find gives npos, which min turns into the length. In "10  20" the words
    // span 0 to 2 and 4 to 6, and the next search from 6 ends the loop.
    std::size_t end = std::min(text.find(' ', pos), text.size());
    words.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// The file counts from 1 and the setting from 0: 41 is stored as 40.
std::int16_t StoredTabulate(std::string_view word) { return static_cast<std::int16_t>(NumberValue(word) - 1); }

// Tests the stored form, so the values allowed in the file are 1 to 41.
bool TabulateInRange(std::int16_t stored) { return stored >= 0 && stored <= 40; }

ControlFileResult ApplyTabulate(const KeywordValue& value, Settings& s) {
  std::vector<std::string_view> words = BlankSeparatedWords(value.lowered);
  // The first number is stored before the words are counted, so a line with one word changes
  // TabulateVal1 and still gives the syntax code. That code also comes before the range check:
  // "Tabulate 0" is a syntax error, "Tabulate 0 10" a bad value. Words after the second are
  // ignored.
  if (!words.empty()) s.TabulateVal1 = StoredTabulate(words[0]);
  if (words.size() < 2) return kControlBadTabulateSyntax;
  s.TabulateVal2 = StoredTabulate(words[1]);
  bool inRange = TabulateInRange(s.TabulateVal1) && TabulateInRange(s.TabulateVal2);
  return inRange ? kControlOk : kControlBadTabulateValue;
}

// Each line of the named file becomes one upper-case pattern; a file that cannot
// be read adds nothing and is no error.
ControlFileResult ApplyExcludeFromList(const KeywordValue& value, Settings& s) {
  std::string text;
  std::string path = PathValue(std::string(value.lowered));
  if (ReadTextFile(path, platform::Share::DenyNone, text) != platform::OpenResult::Ok) return kControlOk;
  // The reader keeps a view of text, so text must stay unchanged until the loop is done.
  PieceReader reader(text);
  std::string entry;
  while (reader.Next(entry)) {
    StripLineEnd(entry);
    UpperAsciiInPlace(entry);
    // Empty lines are added too, as empty patterns. A line longer than 511 characters gives one
    // pattern for each piece.
    s.ExcludeFromList.Append(entry);
  }
  return kControlOk;
}

using V = const KeywordValue&;
using S = Settings&;

// The size must equal the number of entries. A smaller one does not compile, but a larger one
// compiles and leaves entries with an empty name and a null function, which an empty keyword, as
// from a line that starts with a blank, would match and call.
constexpr std::array<Keyword, 64> kKeywords = {{
    {"farea", [](V v, S s) { return SetPath(s.FArea, v); }},
    {"logfile", [](V v, S s) { return SetPath(s.LogFile, v); }},
    {"bbslog", [](V v, S s) { return AppendPath(s.LogList, v); }},
    {"mailerlog", [](V v, S s) { return AppendPath(s.LogList, v); }},
    {"counterstyle", [](V v, S s) { return SetNumber(s.CounterStyle, v, 1, 4, kControlBadCounterStyle); }},
    {"counterlength", [](V v, S s) { return SetNumber(s.CounterLength, v, 1, 6, kControlBadCounterLength); }},
    {"maxfileareas", [](V v, S s) { return SetNumber(s.MaxFileAreas, v, 1, 2048, kControlBadMaxFileAreas); }},
    {"ignoretic", [](V v, S s) { return SetIfYes(s.IgnoreTic, v); }},
    {"zeropadd", [](V v, S s) { return SetIfYes(s.ZeroPadd, v); }},
    {"mailerstring", [](V v, S s) { return AppendText(s.MailerString, v); }},
    {"uploadlog", [](V v, S s) { return SetPath(s.UploadLog, v); }},
    {"ignorepath",
     [](V v, S s) -> ControlFileResult {
       // The backslash is added before the expansion, because stripping the line end has already
       // removed the one the user wrote. "c:\files\" arrives as "c:\files" and is whole again
       // here.
       s.IgnorePath.Append(PathValue(std::string(v.lowered) + '\\'));
       return kControlOk;
     }},
    {"debug", [](V, S s) { return SetOn(s.Debug); }},
    {"killhardspace", [](V v, S s) { return SetIfYes(s.KillHardSpace, v); }},
    {"statistics", [](V v, S s) { return SetPath(s.Statistics, v); }},
    {"history", [](V v, S s) { return SetPath(s.History, v); }},
    {"recentdays", [](V v, S s) { return SetNumber(s.RecentDays, v, 1, 3660, kControlBadRecentDays); }},
    {"recenttextout", [](V v, S s) { return SetPath(s.Recent.TextOut, v); }},
    {"recenttextline", [](V v, S s) { return SetText(s.Recent.TextLine, v); }},
    {"recenttextheader", [](V v, S s) { return AppendText(s.Recent.TextHeader, v); }},
    {"recenttextfooter", [](V v, S s) { return AppendText(s.Recent.TextFooter, v); }},
    {"recentbbsout", [](V v, S s) { return SetPath(s.Recent.BBSOut, v); }},
    {"recentbbsline", [](V v, S s) { return SetText(s.Recent.BBSLine, v); }},
    {"recentbbsheader", [](V v, S s) { return AppendText(s.Recent.BBSHeader, v); }},
    {"recentbbsfooter", [](V v, S s) { return AppendText(s.Recent.BBSFooter, v); }},
    {"monthtextout", [](V v, S s) { return SetPath(s.Month.TextOut, v); }},
    {"monthtextline", [](V v, S s) { return SetText(s.Month.TextLine, v); }},
    {"monthtextheader", [](V v, S s) { return AppendText(s.Month.TextHeader, v); }},
    {"monthtextfooter", [](V v, S s) { return AppendText(s.Month.TextFooter, v); }},
    {"monthbbsout", [](V v, S s) { return SetPath(s.Month.BBSOut, v); }},
    {"monthbbsline", [](V v, S s) { return SetText(s.Month.BBSLine, v); }},
    {"monthbbsheader", [](V v, S s) { return AppendText(s.Month.BBSHeader, v); }},
    {"monthbbsfooter", [](V v, S s) { return AppendText(s.Month.BBSFooter, v); }},
    {"top", [](V v, S s) { return SetNumber(s.Top, v, 1, 100, kControlBadTop); }},
    {"bbsout", [](V v, S s) { return SetPath(s.BBSOut, v); }},
    {"textout", [](V v, S s) { return SetPath(s.TextOut, v); }},
    {"excludefromlist", ApplyExcludeFromList},
    {"systemname", [](V v, S s) { return SetPriorityWord(s.Priority, v); }},
    {"priority", [](V v, S s) { return SetPriorityWord(s.Priority, v); }},
    {"ticfile",
     [](V v, S s) -> ControlFileResult {
       // Any other word, "after" included, leaves the flag as it is and gives no error.
       if (v.lowered == "before") s.TicFile = true;
       return kControlOk;
     }},
    {"useareadatfirst", [](V, S) -> ControlFileResult { return kControlOk; }},
    {"maxdesclen", [](V v, S s) { return SetNumber(s.MaxDescLen, v, 0, 1024, kControlBadTruncateDesc); }},
    {"sortby", [](V v, S s) { return SetChoice(s.SortBy, v, "name", "date", kControlBadSortBy); }},
    {"sortorder",
     [](V v, S s) { return SetChoice(s.SortOrder, v, "ascending", "descending", kControlBadSortOrder); }},
    {"asciiareafile", [](V v, S s) { return SetPath(s.AsciiAreaFile, v); }},
    {"tabulate", ApplyTabulate},
    {"maxfilesidx", [](V v, S s) { return SetPath(s.MaxFilesIdx, v); }},
    {"relaxedindexmatch", [](V v, S s) { return SetIfYes(s.RelaxedIndexMatch, v); }},
    {"skiplines",
     [](V v, S s) -> ControlFileResult {
       // No range applies: negative numbers are kept, and a value without a number is stored as 0.
       s.SkipLines = NumberValue(v.lowered);
       return kControlOk;
     }},
    {"filenamesuppercase", [](V, S s) { return SetOn(s.FilenamesUppercase); }},
    {"textheader", [](V v, S s) { return AppendText(s.TextHeader, v); }},
    {"textfooter", [](V v, S s) { return AppendText(s.TextFooter, v); }},
    {"textline", [](V v, S s) { return SetText(s.TextLine, v); }},
    {"bbsheader", [](V v, S s) { return AppendText(s.BBSHeader, v); }},
    {"bbsfooter", [](V v, S s) { return AppendText(s.BBSFooter, v); }},
    {"bbsline", [](V v, S s) { return SetText(s.BBSLine, v); }},
    {"bbspageheader", [](V v, S s) { return AppendText(s.BBSPageHeader, v); }},
    {"bbspagefooter", [](V v, S s) { return AppendText(s.BBSPageFooter, v); }},
    {"showonlyifexists", [](V v, S s) { return SetIfYes(s.ShowOnlyIfExists, v); }},
    {"pagelength",
     [](V v, S s) -> ControlFileResult {
       // Only zero is refused, and only after the cut to 16 bits, so 65536 fails while -5 is
       // accepted.
       s.PageLength = NumberValue(v.lowered);
       return s.PageLength == 0 ? kControlBadPageLength : kControlOk;
     }},
    {"htmlout", [](V v, S s) { return SetPath(s.HtmlOut, v); }},
    {"statedir", [](V v, S s) { return SetPath(s.StateDir, v); }},
    {"troubleexitcode",
     [](V v, S s) -> ControlFileResult {
       s.TroubleExitCode = NumberValue(v.lowered);
       // Allows 0, which keeps the normal exit code, and 2 to 125; 1 and negative numbers are
       // refused.
       return s.TroubleExitCode == 0 || (s.TroubleExitCode >= 2 && s.TroubleExitCode <= 125)
                  ? kControlOk
                  : kControlBadTroubleExitCode;
     }},
    {"htmltitle",
     [](V v, S s) -> ControlFileResult {
       s.HtmlTitle = std::string(v.written);
       return kControlOk;
     }},
}};

}  // namespace

// The comparison is exact and the names are in lower case, so the caller must lower the keyword
// first. The first match is used, which means a second entry of the same name would never be
// reached.
ControlFileResult ApplyKeyword(std::string_view keyword, const KeywordValue& value, Settings& settings) {
  for (const Keyword& entry : kKeywords) {
    if (entry.name == keyword) return entry.apply(value, settings);
  }
  return kControlUnknownKeyword;
}

}  // namespace taly
