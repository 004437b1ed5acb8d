// Upload users and upload lines taken from log lines by fixed columns.
#include "logscan/upload_log.h"

#include <algorithm>

namespace taly {
namespace {

constexpr std::size_t kWhenColumn = 2;
constexpr std::size_t kWhenLength = 15;
constexpr std::size_t kFileColumn = 28;
constexpr std::size_t kShortestUploadLine = 29;

// Where the user's text ends: at the second blank from the message column on, or
// at the end of the line when there are fewer blanks.
std::size_t UserEnd(std::string_view line) {
  std::size_t first = line.find(' ', kUploadMessageColumn);
  if (first == std::string_view::npos) return line.size();
  return std::min(line.size(), line.find(' ', first + 1));
}

}  // namespace

std::string_view TakeUploadUser(std::string_view line, UploadFields& fields) {
  if (line.find("U#=") == std::string_view::npos) return line;
  fields.user.clear();
  if (line.size() <= kUploadMessageColumn) return line;
  std::size_t end = UserEnd(line);
  fields.user.assign(line.substr(kUploadMessageColumn, std::min(end - kUploadMessageColumn, kUploadUserRoom)));
  return line.substr(0, end);
}

void TakeUpload(std::string_view line, UploadFields& fields, std::string& out) {
  if (line.find("UL-") == std::string_view::npos || line.size() < kShortestUploadLine) return;
  fields.when.assign(line.substr(kWhenColumn, kWhenLength));
  fields.file.assign(line.substr(kFileColumn, std::min(line.size() - kShortestUploadLine, kUploadFileRoom)));
  out.append(fields.when).append(" UL: ").append(fields.file).append(" (by ").append(fields.user).append(")\n");
}

std::string_view ApplyUploadRules(std::string_view line, UploadFields& fields, std::string& out) {
  std::string_view cut = TakeUploadUser(line, fields);
  TakeUpload(cut, fields, out);
  return cut;
}

}  // namespace taly
