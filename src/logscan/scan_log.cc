// One scan of a log: where reading begins (the position memory), the pass over
// the new lines, and what is left for the caller to write.
#include "logscan/scan_log.h"

#include <optional>

#include "logscan/log_line_handler.h"
#include "logscan/log_reader.h"
#include "logscan/piece_scan.h"
#include "logscan/position_memory.h"
#include "platform/files.h"

namespace taly {
namespace {

class LogPass {
 public:
  LogPass(platform::InputFile& log, const ScanContext& context, LogLineHandler& handler, const ScanTuning& tuning)
      : log_(log), context_(context), handler_(handler), tuning_(tuning), reader_(log, tuning.blockSize) {}

  // Processes the new lines of a log of the given size; memory comes in as read
  // from the position file (when fromFile) and leaves as it must be written back.
  // False when a seek or read of the log failed (the last error says why): what
  // the handler took by then is only part of the log, and memory is not to be kept.
  bool Run(std::uint64_t size, bool fromFile, LogPosition& memory) {
    std::optional<std::uint64_t> start = StartOffset(size, fromFile, memory);
    return start && ProcessFrom(*start, memory);
  }

 private:
  std::optional<std::uint64_t> StartOffset(std::uint64_t size, bool fromFile, LogPosition& memory);
  bool ExactMatchEnd(const LogPosition& memory, std::optional<std::uint64_t>& end);
  bool SearchLast(std::string_view line, std::optional<FoundPiece>& last);
  bool ProcessFrom(std::uint64_t start, LogPosition& memory);
  void Message(const char* text);

  platform::InputFile& log_;
  const ScanContext& context_;
  LogLineHandler& handler_;
  const ScanTuning& tuning_;
  LogChunkReader reader_;
};

// The offset of the first piece to process, or nothing when the log could not be
// read. Without a position file the whole log is read; so it is when the
// remembered line is not found, or is the empty memory (which no search must
// find), and then the memory is what that read finds. A remembered line found
// by the search means the pieces behind it, just as after an exact match.
std::optional<std::uint64_t> LogPass::StartOffset(std::uint64_t size, bool fromFile, LogPosition& memory) {
  if (fromFile && memory.offset <= size) {
    std::optional<std::uint64_t> end;
    if (!ExactMatchEnd(memory, end)) return std::nullopt;
    if (end) {
      Message("TALY Exact match - no log scan necessary");
      return end;
    }
    Message("TALY Log position mismatch - scanning from start");
  }
  std::optional<FoundPiece> found;
  if (memory.line != kEmptyMemory && !SearchLast(memory.line, found)) return std::nullopt;
  if (found && found->offset > 0) {
    memory.offset = found->offset;
    return found->end;
  }
  // Read from the start, the log is remembered by what this read finds in it
  // alone: a log that holds no line now is remembered as empty, so that no line
  // written later is taken for the one remembered before.
  memory = LogPosition{};
  return 0;
}

// Sets end to where the remembered piece ends, when it still stands at its
// offset; false when it could not be read.
bool LogPass::ExactMatchEnd(const LogPosition& memory, std::optional<std::uint64_t>& end) {
  std::string piece;
  if (!ReadPieceAt(log_, memory.offset, piece)) return false;
  if (StripLineEndView(piece) == memory.line) end = memory.offset + piece.size();
  return true;
}

// Sets last to the last complete piece of the whole log that equals the line;
// false when the log could not be read to its end.
bool LogPass::SearchLast(std::string_view line, std::optional<FoundPiece>& last) {
  if (!reader_.Start(0)) return false;
  NeedleSet textNeedle({std::string(line)});
  LogChunk chunk;
  while (reader_.Next(chunk)) {
    std::optional<FoundPiece> found =
        tuning_.lineByLine ? LastEqualPieceByLines(chunk, line) : LastEqualPieceByHits(chunk, textNeedle, line);
    if (found) last = found;
  }
  return !reader_.Failed();
}

// Hands the pieces from start on to the handler; false when the log could not be
// read to its end.
bool LogPass::ProcessFrom(std::uint64_t start, LogPosition& memory) {
  if (!reader_.Start(start)) return false;
  NeedleSet needles(handler_.needles());
  LogChunk chunk;
  while (reader_.Next(chunk)) {
    if (tuning_.lineByLine) {
      ProcessChunkByLines(chunk, handler_, memory);
    } else {
      ProcessChunkByHits(chunk, needles, handler_, memory);
    }
  }
  return !reader_.Failed();
}

void LogPass::Message(const char* text) {
  if (context_.log != nullptr) context_.log->LogLine(text, RunLog::kRoutine);
}

enum class MemorySource { None, PositionFile, Unusable };

// Where the memory the scan starts from comes from. An existing position file that
// cannot be used leaves the log for a later run: reading it whole would count
// every old download again.
MemorySource LoadMemory(const std::string& positionPath, const ScanContext& context, LogPosition& memory) {
  if (context.flags.ForceScan) return MemorySource::None;
  switch (ReadPositionFile(positionPath, memory)) {
    case PositionFileRead::Read:
      return MemorySource::PositionFile;
    case PositionFileRead::Missing:
      return MemorySource::None;
    default:
      return MemorySource::Unusable;
  }
}

// Drops the names appended from index first on, and their days; the last error
// stays as it was.
void TakeBackNamesFrom(std::size_t first, StringList& downloads, SentDays* days) {
  downloads.KeepIf([first](std::size_t index) { return index < first; });
  if (days != nullptr) days->TruncateTo(first);
}

}  // namespace

ScanLogOutcome ScanLog(const std::string& logPath, StringList& downloads, const ScanContext& context,
                      PendingWrites& pending) {
  return ScanLog(logPath, downloads, context, pending, ScanTuning{});
}

ScanLogOutcome ScanLog(const std::string& logPath, StringList& downloads, const ScanContext& context,
                      PendingWrites& pending, const ScanTuning& tuning) {
  platform::InputFile log;
  std::uint64_t size = 0;
  if (log.Open(logPath, platform::Share::DenyNone) != platform::OpenResult::Ok || !log.Size(size))
    return {ScanLogResult::LogUnopenable, 0};
  std::string positionPath = PositionFileName(logPath);
  LogPosition memory;
  MemorySource source = LoadMemory(positionPath, context, memory);
  if (source == MemorySource::Unusable) return {ScanLogResult::PositionUnreadable, 0};
  if (!CanWritePositionFile(positionPath)) return {ScanLogResult::PositionUnwritable, 0};
  std::size_t before = downloads.size();
  LogLineHandler handler(context, downloads);
  if (!LogPass(log, context, handler, tuning).Run(size, source == MemorySource::PositionFile, memory)) {
    TakeBackNamesFrom(before, downloads, context.days);
    return {ScanLogResult::LogUnopenable, 0};
  }
  pending.positions.push_back({positionPath, static_cast<std::uint32_t>(memory.offset), memory.line});
  pending.uploadLines += handler.uploadLines();
  return {ScanLogResult::Scanned, handler.count()};
}

}  // namespace taly
