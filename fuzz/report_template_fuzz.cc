// The Top Files report and its line templates. Input: options (Top, PageLength,
// totals), the BBS line template, the text line template, the header and footer
// lines (each led by its kind: H BBSHeader, F BBSFooter, P BBSPageHeader, Q
// BBSPageFooter, T TextHeader, U TextFooter), ExcludeFromList patterns, and the
// names in the stat file (one a line). The report is written; the text output
// holds its header, one line a rank and its footer; a template without "@" is
// written as it stands.
#include <algorithm>

#include "fixtures/stat_file.h"
#include "fuzz_support.h"
#include "lists/text_case.h"
#include "stats/top_files_report.h"

using namespace taly;
using namespace taly::fuzzing;

namespace {

void AddFrameLine(Settings& s, const std::string& line) {
  if (line.empty()) return;
  std::string text = line.substr(1);
  switch (line[0]) {
    case 'H': s.BBSHeader.Append(text); break;
    case 'F': s.BBSFooter.Append(text); break;
    case 'P': s.BBSPageHeader.Append(text); break;
    case 'Q': s.BBSPageFooter.Append(text); break;
    case 'T': s.TextHeader.Append(text); break;
    case 'U': s.TextFooter.Append(text); break;
    default: break;
  }
}

// Up to 40 different names, none of them empty.
std::vector<testing::StatFixtureEntry> StatEntries(Options& options, std::string_view names) {
  std::vector<testing::StatFixtureEntry> entries;
  for (const std::string& name : Lines(names)) {
    if (name.empty() || name.size() > 200 || entries.size() == 40) continue;
    auto same = [&name](const testing::StatFixtureEntry& e) { return e.name == name; };
    if (std::none_of(entries.begin(), entries.end(), same))
      entries.push_back({name, static_cast<std::uint16_t>(options.Next() * 97), options.Next()});
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts = SplitInput(data, size, 6);
  Options options(parts[0]);
  Settings settings;
  settings.Top = static_cast<std::int16_t>(options.Between(1, 100));
  settings.PageLength = static_cast<std::int16_t>(options.Between(-2, 30));
  std::string_view textLine = parts[2].substr(0, parts[2].find('\n'));
  settings.BBSLine = std::string(parts[1].substr(0, parts[1].find('\n')));
  settings.TextLine = std::string(textLine);
  for (const std::string& line : Lines(parts[3])) AddFrameLine(settings, line);
  for (const std::string& pattern : Lines(parts[4])) settings.ExcludeFromList.Append(ToUpperAscii(pattern));
  std::vector<testing::StatFixtureEntry> entries = StatEntries(options, parts[5]);
  settings.Statistics = "c:\\taly.dat";
  settings.BBSOut = "c:\\out\\top.bbs";
  settings.TextOut = "c:\\out\\top.txt";
  ScratchDrive& drive = ScratchDrive::Fresh();
  drive.Write("taly.dat", testing::StatFileBytes(entries));
  drive.Write("out/.keep", "");
  RunFlags flags;
  flags.SkipFileLookup = true;

  int result = 0;
  {
    QuietStderr quiet;  // the report's progress lines
    result = RunTopFilesReport(settings, flags);
  }
  Require(result == kReportWritten, "the report is written");
  std::string text = drive.Read("out/top.txt");
  std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  std::size_t frame = settings.TextHeader.size() + settings.TextFooter.size();
  std::size_t most = frame + std::min<std::size_t>(static_cast<std::size_t>(settings.Top), entries.size());
  if (settings.ExcludeFromList.empty()) Require(lines == most, "one text line a rank between header and footer");
  Require(lines >= frame && lines <= most, "no more text lines than ranks between header and footer");
  if (textLine.find('@') == std::string_view::npos) {
    ReportEntry entry{.displayName = "NAME.ZIP", .downloads = 1, .date = {}, .size = {}};
    Require(ExpandTemplate(textLine, entry, 1) == textLine, "a template without @ is written as it stands");
  }
  return 0;
}
