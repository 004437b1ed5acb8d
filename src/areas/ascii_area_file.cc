// Reading and splitting the lines of the ASCII area file.
#include "areas/ascii_area_file.h"

#include "config/line_text.h"
#include "config/piece_reader.h"
#include "lists/text_case.h"
#include "platform/files.h"

namespace taly {
namespace {

// The next blank-separated field from pos on; empty when none is left.
std::string_view NextField(std::string_view line, std::size_t& pos) {
  std::size_t start = line.find_first_not_of(' ', pos);
  // Moving pos to the end makes each later call come back empty too, so a caller can ask for
  // optional fields without checking first.
  if (start == std::string_view::npos) {
    pos = line.size();
    return {};
  }
  std::size_t end = line.find(' ', start);
  if (end == std::string_view::npos) end = line.size();
  pos = end;
  return line.substr(start, end - start);
}

}  // namespace

bool ParseAsciiAreaLine(std::string line, AsciiArea& area) {
  StripLineEnd(line);
  std::size_t pos = 0;
  std::string_view name = NextField(line, pos);
  std::string_view download = NextField(line, pos);
  // Testing the second field covers the first as well, since nothing can follow a missing field.
  // area is still unchanged here.
  if (download.empty()) return false;
  area.name.assign(name);
  area.downloadPath = ToLowerAscii(download);
  if (area.downloadPath.back() != '\\') area.downloadPath.push_back('\\');
  area.filesBbsPath = ToLowerAscii(NextField(line, pos));
  return true;
}

std::string TextModeText(std::string_view bytes) {
  // Without a 0x1A, find gives npos and substr keeps the whole text.
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR directly before an LF is dropped: CR CR LF becomes CR LF, and a CR as the last
    // byte stays.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  return text;
}

AsciiAreaRead ReadAsciiAreaFile(const std::string& path, const std::function<void(const AsciiArea&)>& add) {
  std::string bytes;
  if (platform::ReadWholeFile(path, platform::Share::DenyNone, bytes) != platform::OpenResult::Ok) {
    return AsciiAreaRead::Unopenable;
  }
  std::string text = TextModeText(bytes);
  PieceReader reader(text);
  std::string line;
  // One area serves all lines, so add must copy what it wants to keep. A successful parse sets all
  // three fields, so nothing carries over from the line before.
  AsciiArea area;
  while (reader.Next(line)) {
    if (!ParseAsciiAreaLine(line, area)) return AsciiAreaRead::Syntax;
    add(area);
  }
  return AsciiAreaRead::Ok;
}

}  // namespace taly
