// Shared by the replacement file tests of every platform: the old and new list
// content, one complete replacement of c:\list.bbs with its backup, and the
// directory that a crashing child of a test works in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/process.h"
#include "platform/replacement_file.h"
#include "support/test_files.h"

namespace taly::platform::replacement_testing {

inline const std::string kOld = "old content\r\n";
inline const std::string kNew(200000, 'n');  // several buffered writes

// Writes the bytes to the file in pieces of 50,000.
inline bool WriteInPieces(ReplacementFile& file, const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); i += 50000) {
    if (!file.Write(std::string_view(bytes).substr(i, 50000))) return false;
  }
  return true;
}

// Replaces c:\list.bbs with kNew in several writes, keeping the old one as c:\list.bak.
inline bool Replace() {
  ReplacementFile file;
  return file.Begin("c:\\list.bbs") && WriteInPieces(file, kNew) && file.Commit("c:\\list.bak");
}

// Drive C: of a crash test, mapped to the test's directory in the test and in its
// crashing child alike. A Win32 death test starts the test program anew, where
// the test would make a directory of its own: the child finds the parent's
// directory in the environment that it inherits, which the parent sets only
// when it has not inherited one itself.
class CrashDrive {
 public:
  explicit CrashDrive(const taly::testing::TempDir& dir) {
    if (!GetEnvironment(kVariable)) shared_.emplace(kVariable, dir.path());
    drive_.emplace("TALY_DRIVE_C", *GetEnvironment(kVariable));
  }

 private:
  static constexpr const char* kVariable = "TALY_TEST_CRASH_DIRECTORY";
  std::optional<taly::testing::ScopedEnv> shared_;
  std::optional<taly::testing::ScopedEnv> drive_;
};

// Runs work in a child process that ends at the given replacement step; gives
// the child's exit code: 86 when it ended at the step, 0 when the work ran out
// of steps first, -1 for anything else. Call with the test's CrashDrive alive.
inline int ExitCodeOfCrashAtStep(int step, const std::function<void()>& work) {
  int code = -1;
  auto exited = [&code](int status) {
    for (int expected : {86, 0}) {
      if (::testing::ExitedWithCode(expected)(status)) code = expected;
    }
    return code != -1;
  };
  EXPECT_EXIT(
      {
        CrashAtStep(step);
        work();
        std::_Exit(0);
      },
      exited, "");
  return code;
}

}  // namespace taly::platform::replacement_testing
