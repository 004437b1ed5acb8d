// One rewrite per list: all of a run's downloads applied in one pass must give
// the bytes and outcomes of applying them one at a time; the run's lists are
// grouped by the file they name, and each is replaced whole or not at all.
#include "counters/list_update.h"

#include <gtest/gtest.h>

#include "counters/counter_test_support.h"
#include "counters/counter_update_test_support.h"
#include "counters/list_entry.h"
#include "counters/random_lists_test_support.h"
#include "lists/text_case.h"
#include "platform/fault_injection.h"

namespace taly {
namespace {

using namespace counter_testing;

// The one-at-a-time way: each job rewrites the list the job before left.
std::string OneAtATime(std::string bytes, const std::vector<CounterJob>& jobs, const Settings& settings,
                       std::vector<JobOutcome>& outcomes) {
  outcomes.clear();
  for (const CounterJob& job : jobs) {
    JobOutcome outcome;
    bytes = UpdateListBytes(bytes, job, settings, outcome);
    outcomes.push_back(outcome);
  }
  return bytes;
}

Settings RandomSettings(ListMaker& maker, const MadeList& list) {
  Settings settings = BaseSettings();
  settings.SkipLines = static_cast<std::int16_t>(list.skipLines);
  settings.CounterStyle = static_cast<std::int16_t>(maker.Pick(4) + 1);
  settings.CounterLength = static_cast<std::int16_t>(maker.Pick(6) + 1);
  settings.ZeroPadd = maker.Chance(3);
  settings.KillHardSpace = maker.Chance(3);
  settings.FilenamesUppercase = maker.Chance(3);
  return settings;
}

// A run's downloads for one list: names the list has, names only its patterns
// fit, names it lacks; the same name several times; now and then a job of the
// other list type.
std::vector<CounterJob> RandomJobs(ListMaker& maker, const MadeList& list) {
  std::vector<std::string> names = kFiles;
  names.insert(names.end(), {"fxo.zip", "b.c", "new.zip", "zzz"});
  std::vector<CounterJob> jobs(maker.Pick(25) + 1);
  for (CounterJob& job : jobs) {
    job.fileName = maker.OneOf(names);
    job.isDatelist = maker.Chance(8) ? !list.datelist : list.datelist;
    job.count = static_cast<std::uint16_t>(maker.Chance(10) ? 65535 - maker.Pick(3) : maker.Pick(9) + 1);
  }
  return jobs;
}

TEST(ApplyJobs, GivesWhatApplyingTheJobsOneAtATimeGives) {
  int raised = 0, created = 0, notListed = 0;
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    ListMaker maker(seed);
    MadeList list = maker.Make();
    for (const MadeLine& more : maker.Make().lines) list.lines.push_back(more);  // more lines that match
    Settings settings = RandomSettings(maker, list);
    std::vector<CounterJob> jobs = RandomJobs(maker, list);
    std::vector<JobOutcome> expected, outcomes;
    std::string oracle = OneAtATime(list.Bytes(), jobs, settings, expected);
    ASSERT_EQ(ApplyJobs(list.Bytes(), jobs, settings, outcomes), oracle) << "seed " << seed << "\n" << list.Bytes();
    ASSERT_EQ(outcomes.size(), jobs.size());
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      EXPECT_EQ(outcomes[j].result, expected[j].result) << "seed " << seed << " job " << j;
      if (expected[j].result == kCounterUpdated) {
        EXPECT_EQ(outcomes[j].newCount, expected[j].newCount) << "seed " << seed << " job " << j;
      }
      raised += expected[j].result == kCounterUpdated;
      created += expected[j].result == kCounterCreated;
      notListed += expected[j].result == kFileNotListed;
    }
  }
  // Every outcome was reached often, so the comparison cannot pass vacuously.
  EXPECT_GT(raised, 1000);
  EXPECT_GT(created, 1000);
  EXPECT_GT(notListed, 1000);
}

// The plain name that lets a line be passed over without its match name is
// that name as written, on random lines and on the lines where the rules of
// the match name take a word apart.
TEST(PlainWrittenName, IsTheMatchNameAsWritten) {
  std::vector<std::string> lines = {"FOO.ZIP [1] x", "FOO.ZIP\t[1]", "Foo.Zip  ", "FOO\\ ", "D:FOO.ZIP x",
                                    "C:\\A\\FOO.ZIP x", "F\rOO.ZIP x", "FOO.ZIP \r x", "F*.ZIP x", "FOO.ZIP",
                                    "FOO.ZIP\\", "FOO.ZIP \\ \\"};
  for (unsigned seed = 1; seed <= 300; ++seed) {
    ListMaker maker(seed);
    for (const MadeLine& line : maker.Make().lines) lines.push_back(line.content);
  }
  int plain = 0;
  for (const std::string& content : lines) {
    std::string_view name;
    if (!PlainWrittenName(content, name)) continue;
    ++plain;
    EXPECT_EQ(ToLowerAscii(name), EntryMatchName(content)) << content;
  }
  EXPECT_GT(plain, 500);
}

// The first byte that ends the word or shows it is no plain name decides,
// wherever it stands against the eight-byte steps, next to bytes that differ
// from a stop by one bit.
TEST(PlainWrittenName, IsDecidedByTheFirstStopWhereverItStands) {
  const std::string stops = " \t\r\\/:*?[";
  const std::string fillers = "A0z._+!;>@Z]{\x7f\x80\xaa\xba\xff\x2b\x3b\x5d";  // no byte up to the blank
  const std::string others = fillers + "\x1f\x0b\x01";
  auto expected = [&](std::string_view content, std::string_view& name) {
    for (std::size_t i = 0; i < content.size(); ++i) {
      if (content[i] == ' ' || content[i] == '\t') {
        name = content.substr(0, i);
        return true;
      }
      if (stops.find(content[i]) != std::string::npos) return false;
    }
    return false;
  };
  int plain = 0, notPlain = 0;
  for (std::size_t length = 0; length <= 20; ++length) {
    for (char at : stops + others) {
      for (std::string behind : {" [ 1] the rest of the line", "*", "xxxxxxxxxxxxxxxx"}) {
        std::string content;
        for (std::size_t i = 0; i < length; ++i) content += fillers[(i * 7 + length) % fillers.size()];
        content += at;
        content += behind;
        for (std::size_t cut : {content.size(), content.size() - 1, length + 1, length}) {
          std::string_view text(content.data(), cut), name, want;
          bool is = PlainWrittenName(text, name);
          ASSERT_EQ(is, expected(text, want)) << length << ' ' << int(at) << ' ' << cut;
          if (is) {
            EXPECT_EQ(name, want);
          }
          ++(is ? plain : notPlain);
        }
      }
    }
  }
  EXPECT_GT(plain, 100);
  EXPECT_GT(notPlain, 100);
}

struct ListsOnDisk {
  TempDriveC dir;
};

TEST(RunListUpdates, GroupsTheRunByListAndKeepsTheListAsItWasBeforeTheRun) {
  ListsOnDisk disk;
  const std::string util = "FOO.ZIP [ 3] Foo\r\nBAR.ZIP Bar\r\n*.ARJ [ 1] any archive\r\n";
  const std::string games = "CHESS.ARJ Chess\n";
  WriteHostFile(disk.dir / "files/util/FILES.BBS", util);
  WriteHostFile(disk.dir / "files/util/FILES.BAK", "an older backup\r\n");
  WriteHostFile(disk.dir / "games/games.bbs", games);
  RunListUpdates lists;
  RunListUpdates::Slot foo = lists.Add("c:\\files\\util\\files.bbs", CounterJob{"foo.zip", false, 2});
  RunListUpdates::Slot chess = lists.Add("c:\\games\\games.bbs", CounterJob{"chess.arj", false, 1});
  RunListUpdates::Slot arj = lists.Add("C:/FILES/UTIL/FILES.BBS", CounterJob{"go.arj", false, 4});
  RunListUpdates::Slot none = lists.Add("c:\\files\\util\\files.bbs", CounterJob{"none.zip", false, 1});
  RunListUpdates::Slot gone = lists.Add("c:\\gone\\files.bbs", CounterJob{"gone.zip", false, 1});
  ASSERT_EQ(lists.Lists().size(), 3u);
  EXPECT_EQ(foo.list, arj.list);
  EXPECT_EQ(arj.job, 1u);
  Settings settings = BaseSettings();
  for (ListUpdate& update : lists.Lists()) ComputeListUpdate(update, settings);
  for (ListUpdate& update : lists.Lists()) CommitListUpdate(update);
  EXPECT_EQ(ReadHostFile(disk.dir / "files/util/FILES.BBS"),
            "FOO.ZIP [  5] Foo\r\nBAR.ZIP Bar\r\n*.ARJ [  5] any archive\r\n");
  EXPECT_EQ(ReadHostFile(disk.dir / "files/util/FILES.BAK"), util);
  EXPECT_EQ(ReadHostFile(disk.dir / "games/games.bbs"), To("CHESS.ARJ ", 14) + "[  1] Chess\n");
  EXPECT_EQ(ReadHostFile(disk.dir / "games/games.bak"), games);
  EXPECT_EQ(lists.Outcome(foo).result, kCounterUpdated);
  EXPECT_EQ(lists.Outcome(foo).newCount, 5);
  EXPECT_EQ(lists.Outcome(arj).newCount, 5);
  EXPECT_EQ(lists.Outcome(chess).result, kCounterCreated);
  EXPECT_EQ(lists.Outcome(none).result, kFileNotListed);
  EXPECT_EQ(lists.Outcome(gone).result, kListNotMoved);
}

TEST(RunListUpdates, AListThatCannotBeReplacedStaysWholeAndEveryJobOfItFails) {
  const std::string util = "FOO.ZIP [ 3] Foo\r\nBAR.ZIP Bar\r\n";
  using platform::FaultPoint;
  for (FaultPoint point : {FaultPoint::Create, FaultPoint::Write, FaultPoint::Flush, FaultPoint::Rename}) {
    ListsOnDisk disk;
    WriteHostFile(disk.dir / "util/FILES.BBS", util);
    RunListUpdates lists;
    RunListUpdates::Slot foo = lists.Add("c:\\util\\files.bbs", CounterJob{"foo.zip", false, 2});
    RunListUpdates::Slot bar = lists.Add("c:\\util\\files.bbs", CounterJob{"bar.zip", false, 1});
    Settings settings = BaseSettings();
    ComputeListUpdate(lists.Lists()[0], settings);
    platform::FailNth(point, 1);
    bool committed = CommitListUpdate(lists.Lists()[0]);
    platform::ClearFaults();
    EXPECT_FALSE(committed) << static_cast<int>(point);
    EXPECT_EQ(ReadHostFile(disk.dir / "util/FILES.BBS"), util) << static_cast<int>(point);
    EXPECT_EQ(lists.Outcome(foo).result, kListNotCreated);
    EXPECT_EQ(lists.Outcome(bar).result, kListNotCreated);
    EXPECT_FALSE(CommitListUpdate(lists.Lists()[0]));  // never twice
  }
}

}  // namespace
}  // namespace taly
