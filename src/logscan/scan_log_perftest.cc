// Times the scanner on a log given on the command line: a forced scan of the
// whole log, then an incremental scan of the unchanged log. Usage:
//   logscan_perftest <log> [search string...]   ("DL-" is always searched last)
// The environment variable TALY_PERF_BLOCK chooses another block size.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/settings.h"
#include "logscan/position_memory_test_support.h"
#include "logscan/scan_log.h"

namespace {

double TimeScan(const std::string& log, taly::Settings& settings, bool force, int& count) {
  taly::RunFlags flags;
  flags.ForceScan = force;
  taly::ScanContext context{settings, flags, nullptr, taly::platform::NameLimits()};
  taly::StringList downloads;
  taly::PendingWrites pending;
  auto start = std::chrono::steady_clock::now();
  taly::ScanTuning tuning;
  if (const char* block = std::getenv("TALY_PERF_BLOCK")) tuning.blockSize = std::strtoul(block, nullptr, 10);
  count = taly::ScanLog(log, downloads, context, pending, tuning).count;
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // The position is kept so that a second scan is an incremental one.
  for (const taly::PendingWrites::Position& position : pending.positions) {
    taly::WritePositionFile(position.path, taly::LogPosition{position.offset, position.line});
  }
  return took.count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: logscan_perftest <log> [search string...]\n");
    return 1;
  }
  taly::Settings settings;
  for (int i = 2; i < argc; ++i) settings.MailerString.Append(argv[i]);
  settings.MailerString.Append("DL-");
  int count = 0;
  double forced = TimeScan(argv[1], settings, true, count);
  std::printf("forced scan: %d files in %.3f s\n", count, forced);
  double incremental = TimeScan(argv[1], settings, false, count);
  std::printf("incremental scan: %d files in %.6f s\n", count, incremental);
  return 0;
}
