// The upload rules of a log line: a "U#=" line names the caller of the uploads
// that follow it, and each "UL-" line becomes one line of the upload log. Both read
// the line by the fixed columns of a mailer-style log line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace taly {

inline constexpr std::size_t kUploadMessageColumn = 23;
inline constexpr std::size_t kUploadUserRoom = 127;
inline constexpr std::size_t kUploadFileRoom = 255;

// What the upload rules carry from line to line within one log.
struct UploadFields {
  std::string user;
  std::string when;
  std::string file;
};

// A "U#=" line: the user becomes the message text up to its second blank, and the
// line is cut there; a line without message text leaves an empty user. Other
// lines are given back unchanged.
std::string_view TakeUploadUser(std::string_view line, UploadFields& fields);

// A "UL-" line of at least 29 characters: appends "<when> UL: <file> (by <user>)"
// and a line feed to out. Shorter lines lack the file column and give nothing.
void TakeUpload(std::string_view line, UploadFields& fields, std::string& out);

// Both rules in order; gives the line as the sent-file search must see it.
std::string_view ApplyUploadRules(std::string_view line, UploadFields& fields, std::string& out);

}  // namespace taly
