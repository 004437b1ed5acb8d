// Rewriting the entry lines of a list for the initialisation run.
#include "counters/init_entry.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "counters/counter_field.h"
#include "counters/list_entry.h"
#include "lists/text_case.h"
#include "platform/files.h"

namespace taly {
namespace {

// The position just after the last character that is not a blank (0 for none).
std::size_t TextEnd(std::string_view text) {
  std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : last + 1;
}

// The text in front of a field, so that the field starts at the column, or one
// blank after the text when it already stood further right.
std::string AlignedPrefix(std::string_view line, std::size_t open, std::size_t column) {
  std::string prefix(line.substr(0, open));
  if (open < column) PadToColumn(prefix, column);
  std::size_t end = std::max(column + 1, TextEnd(prefix) + 1);
  if (open > column && end < prefix.size()) prefix.resize(end);
  return prefix;
}

// A path entry's file is counted where its path says, by both runs; any other
// entry's in the area's download directory.
void AddSeed(const std::string& line, std::uint16_t value, const InitJob& job, std::vector<StatSeed>* seeds) {
  if (seeds == nullptr || value == 0) return;
  std::string ownPath = EntryOwnPath(line);
  if (!ownPath.empty()) return seeds->push_back(StatSeed{ownPath, value});
  std::string filePath = job.downloadDir + std::string(BaseNameOf(std::string_view(line).substr(0, NameEnd(line))));
  seeds->push_back(StatSeed{StatisticsName(filePath, job.downloadDir), value});
}

// A rewritten entry: its text, and where its counter field ends in it.
struct BuiltEntry {
  std::string text;
  std::size_t fieldEnd = 0;
};

BuiltEntry RealignedLine(const std::string& line, const FieldSearch& field, const InitJob& job,
                         std::vector<StatSeed>* seeds) {
  std::uint16_t value = FieldValue(line, field);
  AddSeed(line, value, job, seeds);
  BuiltEntry built{.text = AlignedPrefix(line, field.open, CounterColumn(job.settings, job.isDatelist))};
  built.text += FormatCounterField(value, job.settings);
  built.fieldEnd = built.text.size();
  built.text.append(line, *field.close + 1);
  return built;
}

// A fresh field stands where the next run, finding it, would align it: at the
// column, or one blank after the text that reaches past it.
BuiltEntry FreshLine(const std::string& line, std::size_t stop, const InitJob& job) {
  std::size_t column = CounterColumn(job.settings, job.isDatelist);
  BuiltEntry built{.text = AlignedPrefix(line, stop, column)};
  if (stop > 0 && built.text.back() != ' ' && built.text.back() != '\t') built.text += ' ';
  PadToColumn(built.text, column);
  built.text += FormatCounterField(0, job.settings);
  built.fieldEnd = built.text.size();
  built.text += ' ';
  built.text.append(line, stop);
  return built;
}

// MaxDescLen cuts the line, but never into the name or the counter field: a cut
// field would be read back with another value (or none) by the next run.
void CutToMaxDescLen(BuiltEntry& built, const Settings& settings) {
  auto limit = static_cast<std::size_t>(settings.MaxDescLen > 0 ? settings.MaxDescLen : 0);
  if (limit > 0 && built.text.size() > limit) built.text.resize(std::max(limit, built.fieldEnd));
}

// Only blanks go from the end: a backslash there ends a description ("unpack to
// C:\UTIL\") or a sign-off, and is text.
void DropEndBlanks(std::string& line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
}

void UpperCaseName(std::string& line) {
  std::size_t end = NameEnd(line);
  line.replace(0, end, ToUpperAscii(std::string_view(line).substr(0, end)));
}

}  // namespace

std::string InitEntryLine(std::string line, const InitJob& job, std::vector<StatSeed>* seeds) {
  if (job.settings.KillHardSpace) HardSpaceToBlank(line);
  DropEndBlanks(line);
  if (job.settings.FilenamesUppercase) UpperCaseName(line);
  FieldSearch field = FindCounterField(line, job.isDatelist, FieldClosing::Any);
  BuiltEntry built = field.Found() ? RealignedLine(line, field, job, seeds) : FreshLine(line, field.open, job);
  CutToMaxDescLen(built, job.settings);
  // The next run reads the line without its end blanks: it must find it so.
  DropEndBlanks(built.text);
  return std::move(built.text);
}

std::string EntryFilePath(const std::string& name, const std::string& downloadDir) {
  return IsRootedPath(name) ? name : downloadDir + name;
}

std::string StatisticsName(const std::string& filePath, const std::string& downloadDir) {
  std::string name = filePath;
  if (filePath.find_first_of("?*") != std::string::npos) {
    if (std::optional<platform::DirEntry> found = platform::FindFirstMatch(filePath)) name = downloadDir + found->name;
  }
  LowerAsciiInPlace(name);
  return name;
}

}  // namespace taly
