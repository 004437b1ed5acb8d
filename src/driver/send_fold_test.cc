// Folding a log's names as they are scanned gives the runs that the whole
// download list gives once its .tic pairs and .tic names are left out.
#include "driver/send_fold.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "driver/tic_pairs.h"
#include "lists/name_runs.h"

namespace taly {
namespace {

// One name as a log sends it, with its day. ListRuns and FoldedRuns are given the same logs of
// these, so a difference between their runs can come only from the folding.
struct Send {
  std::string name;
  CivilDay day = 0;
};

// The runs of the logs' sends as the whole list gives them.
std::vector<NameRun> ListRuns(const std::vector<std::vector<Send>>& logs, const Settings& settings, bool withDays,
                              StringList& list) {
  SentDays days;
  // Each entry is the list's size once a log is on it, so logs of 3 and 2 sends give 3 and 5. The
  // fold pairs within one log only, and these ends tell DropTicCompanions where each log stops.
  LogEnds ends;
  for (const auto& log : logs) {
    for (const Send& send : log) {
      list.Append(send.name);
      days.Note(list.size() - 1, send.day);
    }
    ends.push_back(list.size());
  }
  SentDays* kept = withDays ? &days : nullptr;
  // Companions go first: once DropTicNames has taken the .tic names out, nothing would show which
  // names travelled with them.
  if (settings.IgnoreTic) DropTicCompanions(list, settings.TicFile, ends, kept);
  DropTicNames(list, kept);
  return SortedRuns(list, kept);
}

// The same runs, each log folded in batches as a scan would hand them over.
std::vector<NameRun> FoldedRuns(const std::vector<std::vector<Send>>& logs, const Settings& settings, bool withDays,
                                std::size_t batch, SendTally& tally, std::size_t& standing, std::size_t& kept) {
  for (const auto& log : logs) {
    // A fold for each log, so that skipNext_ set by a .tic at the end of one log cannot leave out
    // the first name of the next.
    LogSendFold fold(settings, withDays);
    StringList names;
    SentDays days;
    SentDays* noted = withDays ? &days : nullptr;
    for (const Send& send : log) {
      names.Append(send.name);
      // The index comes from the list as it stands, not from a count of sends: TakeBatch may hold
      // the last name back and put it at place 0 with its day, and the next name is then noted at
      // 1.
      if (noted != nullptr) noted->Note(names.size() - 1, send.day);
      if (names.size() >= batch) fold.TakeBatch(names, noted);
    }
    // Takes what the last batch left, including a name held back for a successor that never came.
    // Without it the log's last send would be missing whenever IgnoreTic is set without TicFile.
    fold.Finish(names, noted);
    EXPECT_TRUE(names.empty());
    tally.Merge(std::move(fold.tally()));
  }
  // Both counts are read before TakeSortedRuns takes the runs from the tally.
  standing = static_cast<std::size_t>(tally.standIns().count());
  kept = tally.Sends();
  return tally.TakeSortedRuns();
}

TEST(SendFold, GivesTheRunsOfTheWholeList) {
  // Two of the names carry ".tic" without ending in it, one in a directory and one in a longer
  // extension, since the fold asks both whether a name holds it and whether it is the extension.
  // Two others differ only in case.
  const std::vector<std::string> pool = {"c:\\a\\x.zip", "c:\\a\\x.tic", "c:\\a\\y.zip", "c:\\b.tic\\z.zip",
                                         "c:\\a\\y.tic", "c:\\a\\w.arj", "c:\\a\\X.ZIP", "c:\\a\\v.ticket"};
  // The fixed seed makes every round repeatable; a draw added or moved below changes all the data
  // after it.
  std::mt19937 rng(23);
  int foldedLeftSomethingOut = 0;
  for (int round = 0; round < 600; ++round) {
    Settings settings;
    settings.IgnoreTic = rng() % 3 != 0;
    settings.TicFile = rng() % 2 == 0;
    bool withDays = rng() % 2 == 0;
    std::vector<std::vector<Send>> logs(1 + rng() % 3);
    // Shared by the round's logs, so a later log goes on from the day the one before reached. At
    // most 3 logs of 13 sends step back 2 days each, so no day falls below 1000 - 78 = 922 or
    // meets the 0 that stands for no day.
    CivilDay day = 1000;
    for (auto& log : logs) {
      std::size_t sends = rng() % 14;
      for (std::size_t i = 0; i < sends; ++i) {
        if (rng() % 4 == 0) day += 1 + static_cast<CivilDay>(rng() % 2);
        if (rng() % 9 == 0) day -= 2;  // a log read after another may go back in time
        log.push_back(Send{pool[rng() % pool.size()], day});
      }
    }
    // Batches of 1 to 5 names against logs of up to 13 let a .tic and its companion fall into
    // different batches.
    const std::size_t batch = 1 + rng() % 5;
    // Taken before the list and the tally exist, so that the check at the end of the round sees
    // only what these two add.
    long before = ListElementCount();
    StringList list;
    std::vector<NameRun> expected = ListRuns(logs, settings, withDays, list);
    SendTally tally(withDays);
    std::size_t standing = 0;
    std::size_t kept = 0;
    std::vector<NameRun> folded = FoldedRuns(logs, settings, withDays, batch, tally, standing, kept);
    std::size_t sends = 0;
    for (const auto& log : logs) sends += log.size();
    EXPECT_EQ(standing, sends) << "every send stands in the live count until the names are prepared";
    EXPECT_EQ(kept, list.size());
    // Counts rounds, not names; the check after the loop uses it to prove that the random data
    // really made the fold leave names out.
    if (kept < sends) ++foldedLeftSomethingOut;
    // Stops the test here when the sizes differ, because the loop below indexes both vectors by
    // the size of one.
    ASSERT_EQ(folded.size(), expected.size()) << "round " << round;
    for (std::size_t i = 0; i < folded.size(); ++i) {
      EXPECT_EQ(folded[i].name, expected[i].name) << "round " << round;
      EXPECT_EQ(folded[i].count, expected[i].count) << "round " << round << " " << expected[i].name;
      EXPECT_EQ(folded[i].days, expected[i].days) << "round " << round << " " << expected[i].name;
    }
    // The list counts the names it kept and the tally still counts every send. With 10 sends of
    // which 3 are left out, the count is 7 + 10 above where it began.
    EXPECT_EQ(ListElementCount(), before + static_cast<long>(list.size() + sends));
  }
  EXPECT_GT(foldedLeftSomethingOut, 100);
}

// The runs come in byte order whatever the names share: long common starts,
// names that end within the first bytes compared, zero and high bytes.
TEST(SendFold, RunsComeInByteOrder) {
  std::mt19937 random(23);
  // The length is given because the zero byte would otherwise end the literal after "ab".
  const std::string letters("ab\0\xff\\", 5);
  for (int round = 0; round < 50; ++round) {
    SendTally tally(false);
    std::set<std::string> names;
    std::string start = round % 2 == 0 ? "c:\\files\\area" : "";
    for (int i = 0; i < 200; ++i) {
      // Draws 0 to 23 letters, so in the odd rounds, which have no common start, even the empty
      // name can come up, and more than once.
      std::string name = start;
      for (std::size_t n = random() % 24; n > 0; --n) name += letters[random() % letters.size()];
      names.insert(name);
      tally.Add(name, 0);
    }
    std::vector<NameRun> runs = tally.TakeSortedRuns();
    std::vector<std::string> got;
    for (const NameRun& run : runs) got.emplace_back(run.name);
    // The set drops repeated names and orders the rest by unsigned bytes, zero first and 0xff
    // last, so the runs must do both as well.
    EXPECT_EQ(got, std::vector<std::string>(names.begin(), names.end()));
  }
}

TEST(SendFold, RenamedEntriesThatMeetAddUp) {
  SendTally tally(true);
  tally.Add("c:\\a\\..\\b\\x.zip", 5);
  tally.Add("c:\\b\\x.zip", 3);
  // Joins the entry made by the line above instead of opening one, so c:\c\y.zip is entry 2 and
  // c:\w.zip entry 3 in the calls below.
  tally.Add("c:\\b\\x.zip", 5);
  tally.Add("c:\\c\\y.zip", 4);
  tally.Add("c:\\w.zip", 6);
  tally.Add("c:\\c\\w.zip", 7);
  tally.Rename(0, "c:\\b\\x.zip");
  tally.Rename(3, "c:\\c\\w.zip");  // longer than the name it replaces
  tally.Drop(2);
  // Six sends were added and Drop took one; renaming changes no count.
  EXPECT_EQ(tally.Sends(), 5u);
  std::vector<NameRun> runs = tally.TakeSortedRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].name, "c:\\b\\x.zip");
  EXPECT_EQ(runs[0].count, 3u);
  // Day 5 counts twice, once from the renamed entry and once from the entry that had this name
  // already.
  EXPECT_EQ(runs[0].days, (std::vector<DayCount>{{3, 1}, {5, 2}}));
  EXPECT_EQ(runs[1].name, "c:\\c\\w.zip");
  EXPECT_EQ(runs[1].count, 2u);
  EXPECT_EQ(runs[1].days, (std::vector<DayCount>{{6, 1}, {7, 1}}));
}

}  // namespace
}  // namespace taly
