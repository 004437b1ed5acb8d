// The initialisation run is idempotent: a second run over the list the first
// one wrote changes nothing, over random lists and random settings.
#include <gtest/gtest.h>

#include "counters/counter_test_support.h"
#include "counters/initdlc.h"
#include "counters/random_lists_test_support.h"

namespace taly {
namespace {

using namespace counter_testing;

// One generator per seed makes both a list and the settings; the list goes to a temporary drive C,
// is rewritten twice with the same settings, and the bytes after each run are compared. The second
// run reads what the first one wrote, so a field that moved, grew or was added again would show as
// a difference. Statistics stay out of it, as null is passed for them.
const char* const kList = "c:\\area\\files.bbs";
const char* const kDownloadDir = "c:\\area\\";

// Settings drawn from every value that changes how a list is rewritten.
Settings RandomSettings(ListMaker& maker) {
  Settings s;
  s.CounterStyle = static_cast<std::int16_t>(1 + maker.Pick(4));
  s.CounterLength = static_cast<std::int16_t>(1 + maker.Pick(6));
  s.ZeroPadd = maker.Chance(2);
  s.KillHardSpace = maker.Chance(2);
  s.FilenamesUppercase = maker.Chance(2);
  s.MaxDescLen = maker.Chance(2) ? static_cast<std::int16_t>(maker.Pick(60)) : 0;
  s.SortBy = static_cast<std::int16_t>(maker.Pick(3));
  s.SortOrder = static_cast<std::int16_t>(1 + maker.Pick(2));
  s.TabulateVal1 = static_cast<std::int16_t>(maker.Pick(41));
  s.TabulateVal2 = static_cast<std::int16_t>(maker.Pick(41));
  return s;
}

std::string Describe(const Settings& s, bool datelist) {
  return "style " + std::to_string(s.CounterStyle) + " length " + std::to_string(s.CounterLength) + " zero " +
         std::to_string(s.ZeroPadd) + " hardspace " + std::to_string(s.KillHardSpace) + " upper " +
         std::to_string(s.FilenamesUppercase) + " maxdesc " + std::to_string(s.MaxDescLen) + " sortby " +
         std::to_string(s.SortBy) + " order " + std::to_string(s.SortOrder) + " tabulate " +
         std::to_string(s.TabulateVal1) + "/" + std::to_string(s.TabulateVal2) + " datelist " +
         std::to_string(datelist);
}

TEST(CounterInitListProperty, ASecondRunChangesNothing) {
  TempDriveC dir;
  WriteHostFile(dir / "area/foo.zip", "x");
  WriteHostFile(dir / "area/BAR.ARJ", "x");
  int rewritten = 0;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    ListMaker maker(seed);
    MadeList list = maker.Make();
    // Drawn from the same maker after the list, so the seed in a failure message is enough to make
    // both again.
    Settings settings = RandomSettings(maker);
    WriteHostFile(dir / "area/files.bbs", list.Bytes());
    // Taken from the made list instead of RandomSettings, and set before both runs, so that each
    // leaves the same head lines alone.
    settings.SkipLines = static_cast<std::int16_t>(list.skipLines);
    ASSERT_EQ(CounterInitList(kList, kDownloadDir, list.datelist, settings, nullptr), kInitDone) << seed;
    std::string once = ReadHostFile(dir / "area/files.bbs").value_or("<missing>");
    ASSERT_EQ(CounterInitList(kList, kDownloadDir, list.datelist, settings, nullptr), kInitDone) << seed;
    std::string twice = ReadHostFile(dir / "area/files.bbs").value_or("<missing>");
    EXPECT_EQ(twice, once) << "before " << ::testing::PrintToString(list.Bytes()) << "\nseed " << seed << ": " << Describe(settings, list.datelist);
    // Counts the lists the first run altered; a rewrite that did nothing would pass the comparison
    // above too.
    if (once != list.Bytes()) ++rewritten;
  }
  EXPECT_GT(rewritten, 200);  // the first run really rewrote most lists
}

}  // namespace
}  // namespace taly
