// Area-load failure messages: the facts are put into the texts once, as they are,
// and a result without a row of its own is worded as a damaged farea.dat.
#include "driver/area_load_messages.h"

#include <gtest/gtest.h>

#include "areas/area_database.h"

namespace taly {
namespace {

TEST(AreaLoadFailure, FactsHoldingBracesComeOutAsTheyAre) {
  AreaLoadFacts facts{"c:\\{rc}\\{why}", "{farea}", "cut at {count}", 13, "{damage} denied", 7};
  AreaLoadMessages farea = AreaLoadFailure(AreaLoadingRun::kCounting, kAreasFareaUnopenable, facts);
  EXPECT_EQ(farea.console, "  Couldn't open farea.dat/farea.idx!\n: {damage} denied\n");
  EXPECT_EQ(farea.logLine, "TALY Couldn't open c:\\{rc}\\{why}/farea.idx, rc=13");
  AreaLoadMessages damaged = AreaLoadFailure(AreaLoadingRun::kInitialisation, kAreasFareaDamaged, facts);
  EXPECT_EQ(damaged.console, "  Damaged farea.dat file: cut at {count}!\n");
  EXPECT_EQ(damaged.logLine, "TALY c:\\{rc}\\{why} is damaged: cut at {count}");
  EXPECT_EQ(damaged.endMessage, "TALY End. 7 files processed");
}

TEST(AreaLoadFailure, ResultWithoutRowIsWordedAsDamagedFarea) {
  AreaLoadFacts facts{"c:\\max\\farea", "", "cut short", 0, "", 2};
  for (AreaLoadingRun run : {AreaLoadingRun::kCounting, AreaLoadingRun::kInitialisation}) {
    AreaLoadMessages unknown = AreaLoadFailure(run, static_cast<AreaLoadResult>(99), facts);
    AreaLoadMessages damaged = AreaLoadFailure(run, kAreasFareaDamaged, facts);
    EXPECT_EQ(unknown.console, damaged.console);
    EXPECT_EQ(unknown.logLine, damaged.logLine);
    EXPECT_EQ(unknown.endMessage, damaged.endMessage);
  }
}

}  // namespace
}  // namespace taly
