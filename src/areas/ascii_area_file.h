// The ASCII area file: one area a line, "name download-directory [files.bbs-path]",
// fields separated by blanks, lines read in 511-character pieces.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace taly {

// One area as a line of the ASCII area file gives it.
struct AsciiArea {
  std::string name;          // as written
  std::string downloadPath;  // lower case, always ending in a backslash
  std::string filesBbsPath;  // lower case; empty when the line names no list
};

// Outcome of reading the file: read whole, not opened, or a line of fewer than
// two fields.
enum class AsciiAreaRead { Ok, Unopenable, Syntax };

// Splits a line (its end not yet stripped) into an area; false when it holds fewer
// than two fields. Only blanks separate fields; fields after the third are ignored.
bool ParseAsciiAreaLine(std::string line, AsciiArea& area);

// The bytes as a text-mode read sees them: CR LF becomes LF and a byte 0x1A ends
// the text.
std::string TextModeText(std::string_view bytes);

// Reads the file (deny none) and hands each area to add in file order; stops with
// Syntax at the first line of fewer than two fields, the areas before it handed on.
AsciiAreaRead ReadAsciiAreaFile(const std::string& path, const std::function<void(const AsciiArea&)>& add);

}  // namespace taly
