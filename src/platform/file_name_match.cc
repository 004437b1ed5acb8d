// Directory entry name matching: "?" and bytes equal but for ASCII case, walked
// by the shared backtracking over "*".
#include "platform/file_name_match.h"

#include <string_view>

#include "platform/ascii_case.h"
#include "platform/star_match.h"

namespace taly::platform {

bool FileNameMatches(const char* pattern, const char* name) {
  std::string_view items(pattern);
  return StarMatch(items, name, [items](std::size_t& p, char c) {
    if (items[p] != '?' && FoldAscii(items[p]) != FoldAscii(c)) return false;
    ++p;
    return true;
  });
}

}  // namespace taly::platform
