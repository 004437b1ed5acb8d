// Shared by the replacement file tests of every platform: the old and new list
// content and one complete replacement of c:\list.bbs with its backup.
#pragma once

#include <string>
#include <string_view>

#include "platform/replacement_file.h"

namespace taly::platform::replacement_testing {

inline const std::string kOld = "old content\r\n";
inline const std::string kNew(200000, 'n');  // several buffered writes

// Replaces c:\list.bbs with kNew in several writes, keeping the old one as c:\list.bak.
inline bool Replace() {
  ReplacementFile file;
  if (!file.Begin("c:\\list.bbs")) return false;
  for (std::size_t i = 0; i < kNew.size(); i += 50000) {
    if (!file.Write(std::string_view(kNew).substr(i, 50000))) return false;
  }
  return file.Commit("c:\\list.bak");
}

}  // namespace taly::platform::replacement_testing
