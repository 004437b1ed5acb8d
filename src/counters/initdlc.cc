// The initialisation run over the chosen areas: each list rewritten with counter
// fields in blocks of entries, sorted within each block when configured.
#include "counters/initdlc.h"

#include <new>
#include <string_view>

#include "areas/area_database.h"
#include "counters/counter_field.h"
#include "counters/init_entry.h"
#include "counters/list_entry.h"
#include "counters/path_origin.h"
#include "lists/text_format.h"
#include "lists/wild_match.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/replacement_leftovers.h"

namespace taly {
namespace {

// The stamp of a file as two zero-padded five-digit numbers, date then time, so
// that comparing stamps as text orders them by time; "0" for a missing file.
std::string DateStamp(const std::string& path) {
  std::optional<platform::DirEntry> found = platform::FindFirstMatch(path);
  if (!found) return "0";
  return Format("%05u%05u", unsigned{found->dosDate}, unsigned{found->dosTime});
}

// Every SortOrder but ascending sorts a block in descending order.
SortDirection BlockSortDirection(const Settings& settings) {
  return settings.SortOrder == kSortOrderAscending ? SortDirection::kAscending : SortDirection::kDescending;
}

// Each element of a block keeps its line end as companion text 2.
constexpr int kLineEnd = 2;

StringList StampedBlock(const StringList& block, const std::string& downloadDir) {
  StringList stamped;
  for (const ListItem& item : block) {
    std::string name(item.text.substr(0, NameEnd(item.text)));
    stamped.Append(item.text, DateStamp(EntryFilePath(name, downloadDir)), item.extra2);
  }
  return stamped;
}

// A rewritten entry keeps its own line end; the last line, when it has none, gets
// the list's, since sorting may move it up.
std::string_view EntryLineEnd(const ListLine& line, std::string_view style) {
  return !line.end.empty() && line.end.back() == '\n' ? line.end : style;
}

void RewriteList(std::string_view bytes, const InitJob& job, DosListWriter& out, std::vector<StatSeed>* seeds) {
  ListLineReader reader(bytes);
  StringList block;
  ListLine line;
  for (long lineNumber = 1; reader.Next(line); ++lineNumber) {
    if (IsEntryLine(line, lineNumber, job.settings)) {
      block.Append(InitEntryLine(DosText(line.content), job, seeds), std::nullopt,
                   EntryLineEnd(line, reader.Style()));
      continue;
    }
    block = CounterFlushBlock(std::move(block), out, job.downloadDir, job.settings);
    out.Write(line.content);
    out.Write(line.end);
  }
  CounterFlushBlock(std::move(block), out, job.downloadDir, job.settings);
  out.Write(reader.Tail());
}

// The initialisation holds the whole list to itself while it reads it.
InitListResult ReadList(const std::string& listPath, std::string& bytes) {
  constexpr ListReadResults<InitListResult> kResults{kInitDone, kInitListNotMoved, kInitBackupNotOpened};
  return kResults.Of(ReadListForRewrite(listPath, platform::Share::DenyReadWrite, bytes));
}

// How many times a list that another program keeps changing is rewritten
// again from what it holds before the area is skipped.
constexpr int kMostRewrites = 4;

// The statistics are set only once the new list is in place. Lines that another
// program (the BBS adding an upload) appended after the list was read are kept
// behind the new list; a list changed otherwise is not replaced: it is read and
// rewritten again, so that the change stays.
InitListResult InitList(const std::string& listPath, const InitJob& job, StatTable* stats,
                        std::vector<AreaSeed>* seeded, const std::string& areaName) {
  for (int rewrite = 1;; ++rewrite) {
    std::string bytes;
    if (InitListResult read = ReadList(listPath, bytes); read != kInitDone) return read;
    // The run holds the run lock: what a killed run left beside the list goes first.
    int leftovers = 0;
    if (rewrite == 1) platform::RemoveReplacementLeftovers(listPath, leftovers);
    DosListWriter out;
    if (!out.Begin(listPath)) return kInitListNotCreated;
    std::vector<StatSeed> seeds;
    RewriteList(bytes, job, out, stats != nullptr || seeded != nullptr ? &seeds : nullptr);
    out.ReplaceOnlyIfItBeginsWith(bytes);
    if (out.Commit(BackupPathOf(listPath))) {
      for (const StatSeed& seed : seeds) {
        if (stats != nullptr) stats->SetTotal(seed.name, seed.value);
        if (seeded != nullptr) seeded->push_back(AreaSeed{areaName, seed.name, seed.value});
      }
      return kInitDone;
    }
    if (!out.ChangedSince() || rewrite == kMostRewrites) return kInitListNotCreated;
  }
}

bool IsChosen(std::string_view areaName, const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (WildMatch(args[i], areaName)) return true;
  }
  return false;
}

std::string ListPathOf(const ListItem& area) {
  std::string_view filesBbs = area.extra1.value_or(std::string_view());
  if (!filesBbs.empty()) return std::string(filesBbs);
  return std::string(area.text) + "files.bbs";
}

// The run's own line for a skipped area, then the file both ways and the system's reason on a line of its own.
void ReportSkipped(const std::string& listPath, RunLog* log) {
  int error = platform::LastErrorNumber();
  std::string reason = platform::LastErrorText();
  std::string host = platform::HostPathOf(listPath);
  std::string named = host == listPath ? listPath : listPath + " (" + host + ")";
  platform::WriteError(Format("  Couldn't open %s%s, file area skipped!\n  (%s: %s)\n", listPath.c_str(),
                              RelativePathNote(listPath).c_str(), named.c_str(), reason.c_str()));
  if (log == nullptr) return;
  log->LogLine(Format("TALY Couldn't open %s, file area skipped! (rc=%d) %s", listPath.c_str(), error, reason.c_str()),
               RunLog::kError);
}

// Initialises one chosen area; true when its list was rewritten.
bool InitArea(const ListItem& area, const Settings& settings, RunLog* log, StatTable* stats,
              std::vector<AreaSeed>* seeded) {
  std::string name(area.extra2.value_or(std::string_view()));
  std::string listPath = ListPathOf(area);
  bool isDatelist = IsDatelistType(area.extra3.value_or(std::string_view()));
  platform::WriteError(Format("  Initializing area %s (%s)\n", name.c_str(), listPath.c_str()));
  if (log != nullptr) {
    log->LogLine(Format("TALY Initializing file area %s (%s), Type %s", name.c_str(), listPath.c_str(),
                        isDatelist ? "Datelist" : "Auto"),
                 RunLog::kRoutine);
  }
  if (CounterInitList(listPath, std::string(area.text), isDatelist, settings, stats, seeded, name) == kInitDone)
    return true;
  ReportSkipped(listPath, log);
  return false;
}

// How many area names the note of an unmatched run lists before it says how
// many more there are.
constexpr std::size_t kAreaNamesShown = 40;

// The names of the areas, in their order, separated by ", ".
std::string AreaNames(const AreaDatabase& areas) {
  std::string names;
  std::size_t shown = 0;
  for (const ListItem& area : areas.AreaList()) {
    if (shown == kAreaNamesShown) return names + Format(" and %zu more", areas.AreaList().size() - shown);
    if (shown++ > 0) names += ", ";
    names += area.extra2.value_or(std::string_view());
  }
  return names;
}

// Tells that no area matched the patterns, which areas there are, and that the
// names are matched with their case (games is not Games).
void ReportNoAreaChosen(const std::vector<std::string>& args, const AreaDatabase& areas, RunLog* log) {
  std::string patterns;
  for (std::size_t i = 1; i < args.size(); ++i) patterns += (i > 1 ? " " : "") + args[i];
  std::string what = patterns.empty() ? "No area names were given after /i" : "No file area matches " + patterns;
  std::string known = areas.AreaList().empty() ? "There are no file areas" : "The file areas are: " + AreaNames(areas);
  platform::WriteError("  " + what + "\n  " + known + "\n  (area names are matched with their case)\n");
  if (log != nullptr) log->LogLine("TALY " + what + ", nothing initialized", RunLog::kWarning);
}

}  // namespace

AreaLoadResult CounterInitAreas(long& areaCount, const std::vector<std::string>& args, const Settings& settings,
                                RunLog* log, StatTable* stats, std::string* damageDescription,
                                long* areasSkipped, std::vector<AreaSeed>* seeded) {
  areaCount = 0;
  AreaDatabase areas;
  AreaLoadResult loaded = areas.LoadAreas(settings.FArea, settings.AsciiAreaFile, true);
  if (loaded != kAreasLoaded) {
    if (damageDescription != nullptr) *damageDescription = areas.DamageDescription();
    return loaded;
  }
  std::size_t chosen = 0;
  for (const ListItem& area : areas.AreaList()) {
    if (!IsChosen(area.extra2.value_or(std::string_view()), args)) continue;
    ++chosen;
    if (InitArea(area, settings, log, stats, seeded)) ++areaCount;
  }
  if (chosen == 0) ReportNoAreaChosen(args, areas, log);
  if (areasSkipped != nullptr) *areasSkipped = static_cast<long>(chosen) - areaCount;
  areas.FreeAreas();
  return kAreasLoaded;
}

InitListResult CounterInitList(const std::string& listPath, const std::string& downloadDir, bool isDatelist,
                               const Settings& settings, StatTable* stats, std::vector<AreaSeed>* seeded,
                               const std::string& areaName) {
  InitJob job{downloadDir, isDatelist, settings};
  try {
    return InitList(listPath, job, stats, seeded, areaName);
  } catch (const std::bad_alloc&) {
    return kInitListNotCreated;  // the new copy is abandoned; the list is untouched
  }
}

StringList CounterFlushBlock(StringList block, DosListWriter& newList, const std::string& downloadDir,
                             const Settings& settings) {
  SortDirection direction = BlockSortDirection(settings);
  if (settings.SortBy == kSortByName) block.Sort(SortKey::kText, direction);
  if (settings.SortBy == kSortByDate) {
    block = StampedBlock(block, downloadDir);
    block.Sort(SortKey::kExtra1, direction);
  }
  for (std::size_t i = 0; i < block.size(); ++i) {
    newList.Write(block.Text(i));
    newList.Write(block.Extra(i, kLineEnd).value_or("\r\n"));
  }
  return StringList();
}

}  // namespace taly
