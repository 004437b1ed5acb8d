// The log scanner. Input: options, the log, its position file, the mailer's
// search strings (one a line). The block search agrees with the line-by-line
// reader on every input, whatever the block size and however short the reads.
#include "fuzz_support.h"
#include "logscan/scan_log.h"
#include "platform/fault_injection.h"

using namespace taly;
using namespace taly::fuzzing;

namespace {

// What one scan yields, copied out of the lists local to Scan so that outcomes can be compared
// after it returns.
struct Outcome {
  ScanLogOutcome scan;
  std::vector<std::string> names;
  std::vector<std::pair<std::uint32_t, std::string>> positions;
  std::string uploadLines;
  // Compares each member, so a field added here joins the checks below by itself.
  bool operator==(const Outcome&) const = default;
};

Outcome Scan(const Settings& settings, const RunFlags& flags, const ScanTuning& tuning, std::size_t readsOf = 0) {
  StringList downloads;
  PendingWrites pending;
  ScanContext context{settings, flags, nullptr, platform::NameLimits()};
  platform::ShortenReads(readsOf);
  Outcome outcome;
  outcome.scan = ScanLog("c:\\logs\\bbs.log", downloads, context, pending, tuning);
  // The shortening is set beside ScanLog, not passed to it, so it is cleared here before the next
  // scan runs.
  platform::ClearFaults();
  for (ListItem item : downloads) outcome.names.emplace_back(item.text);
  for (const PendingWrites::Position& p : pending.positions) outcome.positions.emplace_back(p.offset, p.line);
  outcome.uploadLines = pending.uploadLines;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts = SplitInput(data, size, 4);
  // The draws in order: position file, upload log, ignored path, ForceScan, block size, read size.
  // When the bytes run out the flags are off and both sizes are 1.
  Options options(parts[0]);
  ScratchDrive& drive = ScratchDrive::Fresh();
  drive.Write("logs/bbs.log", parts[1]);
  if (options.Flag()) drive.Write("logs/bbs.tly", parts[2]);
  Settings settings;
  for (const std::string& text : Lines(parts[3])) settings.MailerString.Append(text);
  // Added after the input's own strings, the order that the control file target requires of
  // accepted settings.
  settings.MailerString.Append("DL-");
  if (options.Flag()) settings.UploadLog = "c:\\uploads.log";
  if (options.Flag()) settings.IgnorePath.Append("c:\\mail\\out\\");
  RunFlags flags;
  flags.ForceScan = options.Flag();

  // The line-by-line reader is the reference. The later scans get the same settings, flags and
  // files, so a difference can only come from the way the log is read.
  const Outcome byLines = Scan(settings, flags, ScanTuning{ScanTuning{}.blockSize, true});
  Require(Scan(settings, flags, ScanTuning{}) == byLines, "the block search agrees with the line-by-line reader");
  ScanTuning small{static_cast<std::size_t>(options.Between(1, 2048)), false};
  Require(Scan(settings, flags, small) == byLines, "small blocks agree with the line-by-line reader");
  std::size_t readsOf = static_cast<std::size_t>(options.Between(1, 700));
  Require(Scan(settings, flags, ScanTuning{}, readsOf) == byLines, "short reads agree with the line-by-line reader");
  return 0;
}
