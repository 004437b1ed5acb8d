// The counter update of one FILES.BBS list. Input: options (settings, list type,
// count), the list, the downloaded file's name. The list is either rewritten with
// the old one kept byte for byte as files.bak, or left exactly as it was; nothing
// else is left in its directory.
#include "counters/counter_update_test_support.h"
#include "fuzz_support.h"
#include "lists/text_case.h"

using namespace taly;
using namespace taly::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts = SplitInput(data, size, 3);
  Options options(parts[0]);
  Settings settings = ListSettings(options);
  std::string listType = options.Flag() ? "D" : "A";
  std::uint16_t count = static_cast<std::uint16_t>(options.Next() << 8 | options.Next());
  std::string name = ToLowerAscii(parts[2]);
  std::erase_if(name, [](char c) { return c == '\\' || c == '/' || c == ':'; });
  ScratchDrive& drive = ScratchDrive::Fresh();
  drive.Write("files/files.bbs", parts[1]);

  std::uint16_t newCount = 0;
  CounterUpdateResult result = CounterUpdate("c:\\files\\files.bbs", name, listType, newCount, count, settings);
  Require(result >= kCounterUpdated && result <= kCounterCreated, "the result is one of the update's codes");
  Require(result != kListNotMoved && result != kBackupNotOpened && result != kListNotCreated,
          "a list that can be read and replaced is updated");
  Require(drive.Read("files/files.bak") == parts[1], "the old list is kept byte for byte as files.bak");
  Require(drive.Names("files") == std::vector<std::string>{"files.bak", "files.bbs"}, "no other file is left");
  return 0;
}
