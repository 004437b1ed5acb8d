// Shared by the counter editor's tests: the test file helpers they all use, the
// counter settings and column padding their expected lists are built from, and a
// big list.
#pragma once

#include <cstddef>
#include <string>

#include "config/settings.h"
#include "support/test_files.h"

namespace taly::counter_testing {

using taly::testing::HostDirectoryNames;
using taly::testing::HostNamesOtherThan;
using taly::testing::ReadHostFile;
using taly::testing::ScopedEnv;
using taly::testing::TempDir;
using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

// A change a test makes to the base settings.
using Tweak = void (*)(Settings&);

// Counter style 1 with three digits, then the tweak (if any).
inline Settings BaseSettings(Tweak tweak = nullptr) {
  Settings s;
  s.CounterStyle = 1;
  s.CounterLength = 3;
  if (tweak != nullptr) tweak(s);
  return s;
}

// text padded with blanks to the column.
inline std::string To(std::string text, std::size_t column) {
  if (text.size() < column) text.append(column - text.size(), ' ');
  return text;
}

// A list big enough for several writes of the replacement file, with a.zip last.
inline std::string BigList() {
  std::string list;
  for (int i = 0; i < 6000; ++i) list += "f" + std::to_string(i) + ".zip [" + std::to_string(i % 90) + "] text\r\n";
  return list + "a.zip [41] the one\r\n";
}

}  // namespace taly::counter_testing
