// Wording of every area-load failure of both runs: one table row per result and
// run, its texts with the facts put in by name.
#include "driver/area_load_messages.h"

#include <string_view>

#include "areas/area_database.h"
#include "platform/errors.h"

namespace taly {
namespace {

struct AreaLoadRow {
  AreaLoadResult result;
  AreaLoadingRun run;
  const char* console;
  const char* logLine;
  const char* endMessage;
};

constexpr AreaLoadingRun kCounting = AreaLoadingRun::kCounting;
constexpr AreaLoadingRun kInit = AreaLoadingRun::kInitialisation;
constexpr const char* kProcessedEnd = "TALY End. {count} files processed";

// {farea}, {ascii} and {damage} stand for those facts, {rc} for the error number,
// {why} for its description and {count} for the files processed.
const AreaLoadRow kRows[] = {
    {kAreasNoMemory, kCounting, "  Error allocating memory!\n", "TALY Couldn't allocate enough memory", "TALY End."},
    {kAreasFareaUnopenable, kCounting, "  Couldn't open farea.dat/farea.idx!\n: {why}\n",
     "TALY Couldn't open {farea}/farea.idx, rc={rc}", "TALY End."},
    {kAreasAsciiUnopenable, kCounting, "  Couldn't open ascii area file!\n: {why}\n", "TALY Couldn't open {ascii}, rc={rc}",
     "TALY End."},
    {kAreasAsciiSyntax, kCounting, "  Syntax error in ascii area file!\n", "TALY Syntax error in ascii area file",
     "TALY End."},
    {kAreasBadSignature, kCounting, "  No valid Maximus 3.x farea.dat file!\n",
     "TALY {farea} is no valid Maximus 3.x farea.dat file", "TALY End."},
    {kAreasFareaDamaged, kCounting, "  Damaged farea.dat file: {damage}!\n", "TALY {farea} is damaged: {damage}",
     "TALY End."},
    {kAreasNoMemory, kInit, "  Error allocating memory!\n", "TALY Couldn't allocate enough memory",
     "TALY End. {count} file areas initialized."},
    {kAreasFareaUnopenable, kInit, "  Couldn't open file: {why}\n", "TALY Couldn't open {farea}, errno={rc}",
     kProcessedEnd},
    {kAreasAsciiUnopenable, kInit, "  Couldn't open ascii area file: {why}\n", "TALY Couldn't open {ascii}, rc={rc}",
     kProcessedEnd},
    {kAreasAsciiSyntax, kInit, "  Syntax error in ascii area file\n", "TALY Syntax error in ascii area file",
     kProcessedEnd},
    {kAreasBadSignature, kInit, "  No valid Maximus 3.x farea.dat file!\n",
     "TALY {farea} is no valid Maximus 3.x farea.dat file", kProcessedEnd},
    {kAreasFareaDamaged, kInit, "  Damaged farea.dat file: {damage}!\n", "TALY {farea} is damaged: {damage}",
     kProcessedEnd},
};

const AreaLoadRow& RowFor(AreaLoadingRun run, AreaLoadResult result) {
  const AreaLoadRow* damaged = nullptr;
  for (const AreaLoadRow& row : kRows) {
    if (row.run != run) continue;
    if (row.result == result) return row;
    if (row.result == kAreasFareaDamaged) damaged = &row;
  }
  return *damaged;
}

// The value a name in braces stands for; false for a name the table never uses.
bool FactNamed(std::string_view name, const AreaLoadFacts& facts, std::string& value) {
  if (name == "farea") value = facts.farea;
  else if (name == "ascii") value = facts.ascii;
  else if (name == "damage") value = facts.damage;
  else if (name == "rc") value = std::to_string(facts.errorNumber);
  else if (name == "why") value = facts.errorText;
  else if (name == "count") value = std::to_string(facts.filesProcessed);
  else return false;
  return true;
}

// The text with each {name} replaced by its fact, in one pass: a fact that holds
// braces itself (a path may) comes out as it is.
std::string FillIn(std::string_view text, const AreaLoadFacts& facts) {
  std::string out;
  std::string value;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
    if (close != std::string_view::npos && FactNamed(text.substr(i + 1, close - i - 1), facts, value)) {
      out += value;
      i = close;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

AreaLoadMessages AreaLoadFailure(AreaLoadingRun run, AreaLoadResult result, const AreaLoadFacts& facts) {
  const AreaLoadRow& row = RowFor(run, result);
  return {FillIn(row.console, facts), FillIn(row.logLine, facts), FillIn(row.endMessage, facts)};
}

bool EndRunOnAreaLoadFailure(RunContext& run, AreaLoadingRun which, AreaLoadResult result, const std::string& damage) {
  // The system's reason names the file that could not be opened, both ways.
  bool unopenable = result == kAreasFareaUnopenable || result == kAreasAsciiUnopenable;
  std::string reason = platform::LastErrorText();
  AreaLoadFacts facts{run.settings.FArea.value_or(""), run.settings.AsciiAreaFile.value_or(""), damage,
                      platform::LastErrorNumber(), unopenable && !damage.empty() ? FailedFile(damage, reason) : reason,
                      run.filesProcessed};
  AreaLoadMessages messages = AreaLoadFailure(which, result, facts);
  return EndRun(run, messages.console, messages.logLine, messages.endMessage);
}

}  // namespace taly
