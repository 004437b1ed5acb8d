// The download history. Input: history bytes, then additions (a line each:
// day number, count, area and name, separated by tabs). Every line is checked
// or refused with its number; a history that reads merges with nothing into
// one that reads back to the same bytes; a merge keeps every download; the file
// read in blocks sums as its bytes do.
#include <charconv>

#include "fuzz_support.h"
#include "stats/download_history.h"
#include "stats/history_totals.h"

using namespace taly;
using namespace taly::fuzzing;

namespace {

// The additions of the input's second part; lines that do not fit are passed over.
std::vector<HistoryEntry> Additions(std::string_view text) {
  std::vector<HistoryEntry> additions;
  while (!text.empty() && additions.size() < 64) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::size_t a = line.find('\t');
    std::size_t b = a == std::string_view::npos ? a : line.find('\t', a + 1);
    std::size_t c = b == std::string_view::npos ? b : line.find('\t', b + 1);
    if (c == std::string_view::npos) continue;
    HistoryEntry entry;
    unsigned day = 0;
    std::from_chars(line.data(), line.data() + a, day);
    std::from_chars(line.data() + a + 1, line.data() + b, entry.count);
    entry.day = static_cast<CivilDay>(day % 800000);
    entry.area.assign(line.substr(b + 1, c - b - 1));
    entry.name.assign(line.substr(c + 1));
    additions.push_back(std::move(entry));
  }
  return additions;
}

// The downloads a history holds; false when it does not read or they pass 64 bits.
bool TotalOf(std::string_view bytes, std::uint64_t& total) {
  HistoryCursor cursor(bytes);
  HistoryRecord record;
  total = 0;
  bool fits = true;
  while (cursor.Next(record)) fits = fits && !__builtin_add_overflow(total, record.count, &total);
  return fits && !cursor.Damaged();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts = SplitInput(data, size, 2);
  std::string damage;
  bool reads = CheckHistory(parts[0], damage);
  Require(reads == damage.empty(), "a history that does not read says why");
  Require(reads || damage.rfind("line ", 0) == 0, "the reason names the line");
  std::string merged;
  bool mergedNothing = MergeIntoHistory(parts[0], {}, merged, damage);
  Require(mergedNothing == reads, "a history merges exactly when it reads");
  if (!reads) return 0;
  std::string again;
  Require(MergeIntoHistory(merged, {}, again, damage) && again == merged, "a merged history is its own merge");
  std::vector<HistoryEntry> additions = Additions(parts[1]);
  std::string added;
  std::uint64_t before = 0, after = 0, extra = 0;
  bool fits = TotalOf(parts[0], before);
  for (const HistoryEntry& entry : additions)
    fits = fits && !__builtin_add_overflow(extra, entry.name.empty() ? 0 : entry.count, &extra);
  fits = fits && !__builtin_add_overflow(before, extra, &before);
  if (MergeIntoHistory(parts[0], additions, added, damage) && fits) {
    Require(TotalOf(added, after), "a merged history reads");
    Require(after == before, "a merge keeps every download and adds the new ones");
  }
  ScratchDrive& drive = ScratchDrive::Fresh();
  drive.Write("history.tsv", parts[0]);
  std::vector<PeriodTotals> fromFile, fromBytes;
  Require(SumHistoryFile("c:\\history.tsv", {kAllDays}, fromFile, damage) == HistorySum::Summed,
          "a history that reads sums from its file");
  Require(SumHistory(parts[0], {kAllDays}, fromBytes, damage), "a history that reads sums from its bytes");
  Require(fromFile[0].files == fromBytes[0].files && fromFile[0].downloads == fromBytes[0].downloads,
          "the file read in blocks sums as its bytes");
  return 0;
}
