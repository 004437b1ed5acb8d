// The statistics file: read, updated, written and read again. Input: options (the
// clock, how names are counted), the stat file, names to count (one a line).
// Whatever was read, the file written back reads whole with exactly the table's
// entries; a damaged file leaves a byte-for-byte copy once it is replaced, not
// before; a file that is refused is never written.
#include <ctime>

#include "fuzz_support.h"
#include "platform/clock.h"
#include "stats/stat_table.h"
#include "stats/stat_table_test_support.h"

using namespace taly;
using namespace taly::fuzzing;

namespace {

const std::string kStatPath = "c:\\taly\\taly.dat";

struct Entry {
  int bucket;
  std::uint32_t lastTime;
  std::uint16_t total;
  std::string name;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const StatTable& table) {
  std::vector<Entry> entries;
  for (int b = 0; b < StatTable::kBuckets; ++b)
    for (const StatEntry& e : table.Bucket(b)) entries.push_back({b, e.LastTime, e.Total, e.Name});
  return entries;
}

void Count(StatTable& table, Options& options, std::string_view names) {
  for (const std::string& name : Lines(names)) {
    if (options.Flag()) {
      table.SetTotal(name, static_cast<std::uint16_t>(options.Between(0, 255) * 257));
    } else {
      AddDownloadsNow(table, name, static_cast<std::uint16_t>(options.Next()));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts = SplitInput(data, size, 3);
  Options options(parts[0]);
  std::uint32_t now = 0;
  for (int i = 0; i < 4; ++i) now = (now << 8) | options.Next();
  platform::SetClockForTesting([now] { return static_cast<std::time_t>(now); });
  ScratchDrive& drive = ScratchDrive::Fresh();
  drive.Write("taly/taly.dat", parts[1]);

  StatTable table;
  int read = table.ReadStatFile(kStatPath);
  if (read == kStatUnreadable || read == kStatDamagedNoCopy) {
    Require(table.WriteStatFile(true) == kStatWriteFailed, "a refused stat file is not written");
    Require(drive.Read("taly/taly.dat") == parts[1], "a refused stat file stays as it was");
    return 0;
  }
  Require(read == kStatRead || read == kStatOldVersion || read == kStatDamaged, "the read gives a known result");
  Require(drive.Read("taly/taly.bad") == "<missing>", "a damaged file is copied only when it is replaced");
  Count(table, options, parts[2]);
  const std::vector<Entry> written = Entries(table);
  Require(table.WriteStatFile(true) == kStatWritten, "the stat file is written");
  if (read == kStatDamaged) {
    Require(table.DamagedCopyPath() == "c:\\taly\\taly.bad", "the first copy of a damaged file is taly.bad");
    Require(drive.Read("taly/taly.bad") == parts[1], "the damaged copy is byte for byte the file");
  }
  StatTable again;
  Require(again.ReadStatFile(kStatPath) == kStatRead, "the written stat file reads whole");
  Require(Entries(again) == written, "the written stat file holds exactly the table");
  platform::SetClockForTesting({});
  return 0;
}
