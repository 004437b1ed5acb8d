// The position file beside each log. Input: position file bytes, then a position
// to write (4 bytes of offset and the line). Bytes that parse are exactly the
// encoding of what they parse to; the file reader agrees with the parser; a
// position written is read back as it was (offset in 32 bits, line cut to 511).
#include "fuzz_support.h"
#include "logscan/position_memory_test_support.h"

using namespace taly;
using namespace taly::fuzzing;

namespace {

void CheckBytes(ScratchDrive& drive, std::string_view bytes) {
  LogPosition parsed{7, "untouched"};
  bool parses = ParsePositionFile(bytes, parsed);
  if (parses) Require(EncodePositionFile(parsed) == bytes, "parsed bytes are the encoding of their position");
  if (!parses) Require(parsed.offset == 7 && parsed.line == "untouched", "bytes that do not parse change nothing");
  drive.Write("logs/bbs.tly", bytes);
  LogPosition read{7, "untouched"};
  PositionFileRead result = ReadPositionFile("c:\\logs\\bbs.tly", read);
  Require(result == (parses ? PositionFileRead::Read : PositionFileRead::Damaged), "the reader agrees with the parser");
  Require(read.offset == parsed.offset && read.line == parsed.line, "the reader gives what the parser gives");
}

void CheckRoundTrip(std::string_view written) {
  if (written.size() <= 4) return;  // a remembered line is never empty
  LogPosition position;
  position.offset = 0;
  for (int i = 0; i < 4; ++i) position.offset = (position.offset << 8) | static_cast<unsigned char>(written[i]);
  position.line.assign(written.substr(4));
  Require(WritePositionFile("c:\\logs\\new.tly", position), "a position file is written");
  LogPosition read;
  Require(ReadPositionFile("c:\\logs\\new.tly", read) == PositionFileRead::Read, "a written position file reads");
  Require(read.offset == position.offset, "the offset comes back");
  Require(read.line == position.line.substr(0, kMaxRememberedLine), "the line comes back, cut to 511 bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts = SplitInput(data, size, 2);
  ScratchDrive& drive = ScratchDrive::Fresh();
  CheckBytes(drive, parts[0]);
  CheckRoundTrip(parts[1]);
  return 0;
}
