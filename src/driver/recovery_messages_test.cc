// The recovery's lines, byte for byte: which parts get a line, at which level,
// and the closing line of a journal that keeps work pending.
#include "driver/recovery_messages.h"

#include <gtest/gtest.h>

namespace taly {
namespace {

// Serves as the runTime argument in the tests below and as the text that RunTimeText must produce,
// so both sides agree on one format.
const std::string kWhen = "02 Feb 2024 18:46:26";

TEST(RecoveryMessages, RunTimeNamesDayMonthYearAndTime) {
  // The single-digit day 2 must come out as "02" and month 2 as "Feb", so months count from 1. The
  // last number of LocalTime doesn't show in the text.
  EXPECT_EQ(RunTimeText(platform::LocalTime{2024, 2, 2, 18, 46, 26, 5}), kWhen);
  EXPECT_EQ(RunTimeText(platform::LocalTime{1999, 12, 31, 0, 0, 9, 5}), "31 Dec 1999 00:00:09");
  EXPECT_EQ(RunTimeText(platform::LocalTime{2000, 1, 1, 23, 59, 59, 6}), "01 Jan 2000 23:59:59");
  EXPECT_EQ(FinishingLine(kWhen),
            (RecoveryLine{"\xfe Finishing the run of 02 Feb 2024 18:46:26 that was interrupted\n",
                          "TALY Finishing the run of 02 Feb 2024 18:46:26 that was interrupted",
                          ActivityLog::kWarning}));
}

// One report goes through three fates in turn: Rewritten with all its parts, then Removed and Kept
// with the first two parts only.
TEST(RecoveryMessages, ChangedAndPendingPartsAreShownAndPendingWorkIsSaidAtTheEnd) {
  RecoveryReport report;
  // The AlreadyDone part stands between two others, so a line for it or a change of order would
  // show. The two pending parts differ in their error: 28 from the system, and 0 where only a
  // reason exists.
  report.parts = {{PartKind::List, "c:\\util\\files.bbs", PartOutcome::Applied, 0, ""},
                  {PartKind::List, "c:\\games\\files.bbs", PartOutcome::AlreadyDone, 0, ""},
                  {PartKind::Stats, "c:\\taly.sta", PartOutcome::AppliedToChanged, 0, ""},
                  {PartKind::Position, "c:\\logs\\bbs.tly", PartOutcome::Pending, 28, "No space left on device"},
                  {PartKind::List, "c:\\cd\\files.bbs", PartOutcome::Pending, 0, "the list is missing"}};
  report.fate = JournalFate::Rewritten;
  // Five parts give four part lines, as the AlreadyDone one is silent, and the closing line makes
  // five again. The Applied line has no console text.
  const std::vector<RecoveryLine> expected = {
      {"", "TALY Finished c:\\util\\files.bbs", ActivityLog::kProgress},
      {"  c:\\taly.sta changed since the interrupted run, its changes applied to what is there now\n",
       "TALY c:\\taly.sta changed since the run of 02 Feb 2024 18:46:26, its changes applied to what is there now",
       ActivityLog::kWarning},
      {"  Changes to c:\\logs\\bbs.tly stay pending: No space left on device\n",
       "TALY Couldn't finish c:\\logs\\bbs.tly, rc=28 (No space left on device) - its changes stay pending",
       ActivityLog::kError},
      {"  Changes to c:\\cd\\files.bbs stay pending: the list is missing\n",
       "TALY Couldn't finish c:\\cd\\files.bbs, rc=0 (the list is missing) - its changes stay pending",
       ActivityLog::kError},
      {"\xfe Work of the run of 02 Feb 2024 18:46:26 stays pending, the next run finishes it\n",
       "TALY Work of the run of 02 Feb 2024 18:46:26 stays pending in c:\\taly.tlj", ActivityLog::kWarning},
  };
  // waitingSince is left at its empty default, so the closing line names only the run itself.
  EXPECT_EQ(RecoveryLines(report, kWhen, "c:\\taly.tlj"), expected);

  // Keeps the Applied and the AlreadyDone part. Only the first gives a line, and Removed adds no
  // closing line, hence the size of 1.
  report.parts.resize(2);
  report.fate = JournalFate::Removed;
  EXPECT_EQ(RecoveryLines(report, kWhen, "c:\\taly.tlj").size(), 1u) << "a journal finished whole closes silently";
  // With Kept the closing line takes its reason and error number from the report itself, not from
  // a part, so both are set here. back() picks that line out behind the one for the Applied part.
  report.fate = JournalFate::Kept;
  report.error = 13;
  report.reason = "Permission denied";
  EXPECT_EQ(RecoveryLines(report, kWhen, "c:\\taly.tlj").back(),
            (RecoveryLine{"  Couldn't update the run journal c:\\taly.tlj (Permission denied), the next run "
                          "finishes it again\n",
                          "TALY Couldn't update run journal c:\\taly.tlj, rc=13", ActivityLog::kError}));
}

// All three cases get the error 13, but only the Unreadable line may show it as rc=13; the other
// two show their reason in the log instead.
TEST(RecoveryMessages, UnusableJournalIsLeftAloneWithItsReason) {
  struct Case {
    JournalRead read;
    std::string why;
    RecoveryLine line;
  };
  const Case cases[] = {
      {JournalRead::Unreadable, "Permission denied",
       {"  Can't read the run journal c:\\taly.tlj (Permission denied) - left alone, aborting!\n",
        "TALY Couldn't read run journal c:\\taly.tlj, rc=13 - left alone", ActivityLog::kError}},
      {JournalRead::UnknownVersion, "version 3",
       {"  The run journal c:\\taly.tlj is of another version (version 3) - left alone, aborting!\n",
        "TALY Run journal c:\\taly.tlj is of another version (version 3) - left alone", ActivityLog::kError}},
      {JournalRead::Damaged, "its hash does not match",
       {"  The run journal c:\\taly.tlj is damaged (its hash does not match) - left alone, aborting!\n",
        "TALY Run journal c:\\taly.tlj is damaged (its hash does not match) - left alone", ActivityLog::kError}},
  };
  // The reason is printed on a failure because it tells the cases apart.
  for (const Case& c : cases) EXPECT_EQ(UnusableJournalLine(c.read, "c:\\taly.tlj", c.why, 13), c.line) << c.why;
}

}  // namespace
}  // namespace taly
