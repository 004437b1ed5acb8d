// The initialisation of one FILES.BBS list. Input: options (settings, Datelist),
// the list, the names of the files in the download directory (one a line; names
// with "*" or "?" in the list are looked up among them). The list is rewritten
// with the old one kept byte for byte as files.bak; nothing else is left in its
// directory.
#include <algorithm>
#include <cctype>

#include "counters/initdlc.h"
#include "fuzz_support.h"
#include "lists/text_case.h"
#include "stats/stat_table.h"

using namespace taly;
using namespace taly::fuzzing;

namespace {

// A name that the scratch drive can hold beside the list and its backup (in any
// case): letters, digits, "." and "_", 1 to 12 long.
bool PlainName(const std::string& name) {
  std::string lower = ToLowerAscii(name);
  if (name.empty() || name.size() > 12 || lower == "." || lower == ".." || lower == "files.bbs" || lower == "files.bak")
    return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts = SplitInput(data, size, 3);
  Options options(parts[0]);
  Settings settings = ListSettings(options);
  bool datelist = options.Flag();
  ScratchDrive& drive = ScratchDrive::Fresh();
  drive.Write("files/files.bbs", parts[1]);
  for (const std::string& name : Lines(parts[2]))
    if (PlainName(name)) drive.Write("files/" + name, name);
  std::vector<std::string> before = drive.Names("files");
  before.push_back("files.bak");
  std::sort(before.begin(), before.end());
  before.erase(std::unique(before.begin(), before.end()), before.end());

  StatTable stats;
  stats.ReadStatFile("c:\\taly.dat");
  InitListResult result = CounterInitList("c:\\files\\files.bbs", "c:\\files\\", datelist, settings, &stats);
  Require(result == kInitDone, "a list that can be read and replaced is initialised");
  Require(drive.Read("files/files.bak") == parts[1], "the old list is kept byte for byte as files.bak");
  Require(drive.Names("files") == before, "no other file is left");
  return 0;
}
