// Tests that the block search gives exactly what reading every line gives: the
// same names, count, upload lines and position, on tricky and random logs, for
// every block size, in a full scan and after a search for a remembered line.
#include "logscan/piece_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/line_text.h"
#include "config/piece_reader.h"
#include "logscan/scan_test_support.h"
#include "logscan/tricky_logs.h"

namespace taly {
namespace {

struct Result {
  ScanLogOutcome scan;
  std::vector<std::string> names;
  std::string uploads;
  std::uint32_t offset = 0;
  std::string line;
  bool operator==(const Result&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Result& r) {
  out << "result " << static_cast<int>(r.scan.result) << ", count " << r.scan.count << ", " << r.names.size()
      << " names, position " << r.offset << " \"" << r.line
      << "\", uploads:\n"
      << r.uploads;
  return out;
}

// Scans the log with the given position file (none when empty) and tuning.
Result ScanWith(const std::string& log, const std::string& position, const ScanTuning& tuning) {
  testing::ScanHarness h;
  h.settings.MailerString.Clear();
  for (const char* s : {"Sending", "Sent", "DL-"}) h.settings.MailerString.Append(s);
  h.settings.UploadLog = "c:\\upload.log";
  h.Write("bbs.log", log);
  if (!position.empty()) h.Write("bbs.tly", position);
  testing::ScanOutcome outcome = h.ScanOnly("c:\\bbs.log", tuning);
  Result r{outcome.scan, outcome.names, outcome.pending.uploadLines, 0, ""};
  if (!outcome.pending.positions.empty()) {
    r.offset = outcome.pending.positions[0].offset;
    r.line = outcome.pending.positions[0].line;
  }
  return r;
}

void ExpectAllWaysAgree(const std::string& log, const std::string& position, const std::string& label) {
  Result reference = ScanWith(log, position, ScanTuning{std::size_t{1} << 20, true});
  const ScanTuning tunings[] = {{7, true},    {1, false},    {2, false},    {511, false},
                                {512, false}, {1000, false}, {4096, false}, {std::size_t{1} << 20, false}};
  for (const ScanTuning& tuning : tunings) {
    EXPECT_EQ(ScanWith(log, position, tuning), reference)
        << label << ", block " << tuning.blockSize << (tuning.lineByLine ? " by lines" : " by hits");
  }
}

// The stripped non-empty pieces of a log, for remembered lines to search for.
std::vector<std::string> NonEmptyPieces(const std::string& log) {
  std::vector<std::string> pieces;
  PieceReader reader(log, 511);
  std::string piece;
  while (reader.Next(piece)) {
    StripLineEnd(piece);
    if (!piece.empty()) pieces.push_back(piece);
  }
  return pieces;
}

std::vector<std::string> Logs() {
  std::vector<std::string> logs = testing::HandMadeTrickyLogs();
  for (unsigned seed = 100; seed < 112; ++seed) logs.push_back(testing::RandomTrickyLog(seed, 20000));
  return logs;
}

TEST(PieceScan, BlockSearchAgreesWithReadingEveryLine) {
  std::vector<std::string> logs = Logs();
  for (std::size_t i = 0; i < logs.size(); ++i) ExpectAllWaysAgree(logs[i], "", "log " + std::to_string(i));
}

TEST(PieceScan, SearchForTheRememberedLineAgreesWithReadingEveryLine) {
  std::vector<std::string> logs = Logs();
  for (std::size_t i = 0; i < logs.size(); ++i) {
    std::vector<std::string> pieces = NonEmptyPieces(logs[i]);
    for (std::size_t k = 0; k < pieces.size(); k += 1 + pieces.size() / 5) {
      // At offset 1 the line hardly ever stands, so the search runs.
      std::string position = EncodePositionFile(LogPosition{1, pieces[k]});
      ExpectAllWaysAgree(logs[i], position, "log " + std::to_string(i) + ", piece " + std::to_string(k));
    }
  }
}

TEST(PieceScan, RandomLogsExerciseTheRules) {
  // Guards the agreement tests against logs that would give nothing to compare.
  Result r = ScanWith(testing::RandomTrickyLog(100, 20000), "", ScanTuning{});
  EXPECT_EQ(r.scan.result, ScanLogResult::Scanned);
  EXPECT_GT(r.scan.count, 20);
  EXPECT_NE(r.uploads.find("(by Jane Roe)"), std::string::npos);
  EXPECT_NE(std::find(r.names.begin(), r.names.end(), "edge.zip"), r.names.end());
}

}  // namespace
}  // namespace taly
