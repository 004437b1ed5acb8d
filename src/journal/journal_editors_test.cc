// The program's editors behind the journal: raises too large for one job, new
// bytes worked out once and given back only for the content they came from,
// and totals added at the run's time to whatever a stat file holds.
#include "journal/journal_editors.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "fixtures/journal_file.h"
#include "fixtures/stat_file.h"
#include "support/test_files.h"

namespace taly {
namespace {

using testing::RawStatFile;
using testing::ReadStatFixture;
using testing::StatFileBytes;
using testing::StatFixtureEntry;

// Runs both editors on small contents and compares the bytes they give. The counter tests start
// from this list, whose FOO.ZIP entry stands at 3, and check that split raises add up and that a
// remembered text is given out only for matching fingerprints. The stat tests pass absent,
// outdated, whole and damaged contents to ApplyUpdates, then decode the result and look on the
// temporary drive for the copy of the damaged file.
const std::string kList = "FOO.ZIP        [  3] Foo\r\nBAR.ZIP        Bar\r\n";

Settings CounterSettings() {
  Settings settings;
  settings.CounterStyle = 1;
  // Counters come out five characters wide, so the "[  3]" of kList becomes "[    5]" after a
  // raise by 2.
  settings.CounterLength = 5;
  return settings;
}

JournalList ListWith(std::vector<JournalTally> tallies) {
  // The fingerprint after the edit stays kNoFile unless a test sets it; ApplyTallies looks at
  // neither fingerprint, only TakeWorkedOut does.
  return JournalList{"c:\\files.bbs", "c:\\files.bak", FingerprintOf(kList), kNoFile, std::move(tallies), {}};
}

std::string Apply(CounterListEditor& editor, const JournalList& list, const std::string& bytes) {
  std::string newBytes, reason;
  // An ASSERT cannot be used here, since it needs a function returning void.
  EXPECT_TRUE(editor.ApplyTallies(list, bytes, newBytes, reason)) << reason;
  return newBytes;
}

TEST(CounterListEditor, RaiseLargerThanOneJobIsAddedWhole) {
  Settings settings = CounterSettings();
  CounterListEditor editor(settings);
  std::string whole = Apply(editor, ListWith({testing::Raise("foo.zip", "A", 70000, "")}), kList);
  // 65535 + 4465 = 70000, the same raise already split by the journal.
  std::string steps = Apply(
      editor, ListWith({testing::Raise("foo.zip", "A", 65535, ""), testing::Raise("foo.zip", "A", 4465, "")}), kList);
  EXPECT_EQ(whole, steps);
  // Without this, two results that both left the list unchanged would pass as equal.
  EXPECT_NE(whole, kList);
}

TEST(CounterListEditor, BytesWorkedOutBeforeAreGivenBackOnlyForTheirFingerprintsAndOnlyOnce) {
  Settings settings = CounterSettings();
  CounterListEditor editor(settings);
  JournalList list = ListWith({testing::Raise("foo.zip", "A", 2, "")});
  // Raising counters in kList cannot give the text "remembered", so meeting it again shows that it
  // came from the store.
  list.after = FingerprintOf("remembered");
  JournalList edited = list;
  edited.before = FingerprintOf(kList + "NEW.ZIP        New\r\n");
  JournalList otherAfter = list;
  otherAfter.after = FingerprintOf("other");
  for (const JournalList* asked : {&edited, &otherAfter}) {
    // Stored anew in each round, because the mismatched question below already removes the entry.
    editor.Remember(list.path, list.before, list.after, SplicedText("remembered"));
    SplicedText bytes;
    EXPECT_FALSE(editor.TakeWorkedOut(*asked, bytes)) << "a list changed since is worked out anew";
    EXPECT_FALSE(editor.TakeWorkedOut(list, bytes)) << "dropped once asked for";
  }
  editor.Remember(list.path, list.before, list.after, SplicedText("remembered"));
  SplicedText bytes;
  EXPECT_TRUE(editor.TakeWorkedOut(list, bytes));
  EXPECT_EQ(bytes.Joined(), "remembered");
  EXPECT_FALSE(editor.TakeWorkedOut(list, bytes)) << "given back once";
  // ApplyTallies does not consult the remembered texts: it edits the bytes it is handed, 3 + 2 =
  // 5.
  EXPECT_EQ(Apply(editor, list, kList), "FOO.ZIP        [    5] Foo\r\nBAR.ZIP        Bar\r\n")
      << "worked out from the bytes given";
}

TEST(StatFileEditor, TotalsAreAddedAtTheRunsTimeToWhatTheFileHolds) {
  testing::TempDriveC dir;
  const std::uint32_t runTime = 1700000000;
  const std::string sound = StatFileBytes({{"c:\\a.zip", 10, 5}, {"c:\\b.zip", 4, 5}});
  // Three bytes less spoil the end of the file, while the entry of a.zip before it can still be
  // read.
  const std::string damaged = sound.substr(0, sound.size() - 3);
  struct Case {
    const char* what;
    std::optional<std::string> bytes;
    std::vector<StatFixtureEntry> after;
    bool copied;
  };
  // The damaged case has to stay last: the cases share one drive, and the taly.bad it leaves would
  // fail the check for no copy in a case after it.
  const Case cases[] = {
      {"no file", std::nullopt, {{"c:\\a.zip", 65539 % 65536, runTime}}, false},
      {"another version", RawStatFile(6).bytes(), {{"c:\\a.zip", 3, runTime}}, false},
      {"whole", sound, {}, false},
      {"damaged", damaged, {}, true},
  };
  for (const Case& c : cases) {
    // ApplyUpdates takes the content through its pointer, so null makes the "no file" case even
    // though an empty file is written here.
    testing::WriteHostFile(dir / "taly.sta", c.bytes.value_or(""));
    StatFileEditor editor;
    JournalStats stats{"c:\\taly.sta", kNoFile, kNoFile, {{"c:\\a.zip", 65539}}, {}};
    std::string newBytes, reason;
    ASSERT_TRUE(editor.ApplyUpdates(stats, c.bytes ? &*c.bytes : nullptr, runTime, newBytes, reason)) << c.what;
    std::optional<std::vector<StatFixtureEntry>> entries = ReadStatFixture(newBytes);
    ASSERT_TRUE(entries.has_value()) << c.what;
    std::map<std::string, StatFixtureEntry> byName;
    for (const StatFixtureEntry& entry : *entries) byName[entry.name] = entry;
    // 65539 modulo 65536 is 3. The whole and the damaged file already hold 10 for a.zip, giving
    // 13; the other two start from an empty table and give 3.
    EXPECT_EQ(byName["c:\\a.zip"].total, c.bytes == sound || c.copied ? 13 : 3) << c.what;
    EXPECT_EQ(byName["c:\\a.zip"].lastTime, runTime) << c.what;
    if (c.bytes == sound) {
      // b.zip is not among the updates, so it keeps both its total and its old time.
      EXPECT_EQ(byName["c:\\b.zip"], (StatFixtureEntry{"c:\\b.zip", 4, 5})) << c.what;
    }
    EXPECT_EQ(editor.Damage().empty(), !c.copied) << c.what;
    EXPECT_EQ(editor.CopyPath(), c.copied ? "c:\\taly.bad" : "") << c.what;
    EXPECT_EQ(testing::ReadHostFile(dir / "taly.bad"), c.copied ? std::optional<std::string>(damaged) : std::nullopt)
        << c.what;
  }
}

TEST(StatFileEditor, DamagedFileWithoutRoomForACopyIsRefusedWithTheReason) {
  testing::TempDriveC dir;
  const std::string damaged = StatFileBytes({{"c:\\a.zip", 10, 5}}).substr(0, 20);
  // Its content differs from the damaged bytes, so it cannot stand as an earlier copy of them.
  testing::WriteHostFile(dir / "taly.bad", "other damage");
  // Fills taly.b01 to taly.b99, so that with taly.bad each name a copy could take is in use.
  for (int i = 1; i <= 99; ++i) {
    testing::WriteHostFile(dir / ((i < 10 ? "taly.b0" : "taly.b") + std::to_string(i)), "x");
  }
  StatFileEditor editor;
  JournalStats stats{"c:\\taly.sta", kNoFile, kNoFile, {{"c:\\a.zip", 1}}, {}};
  std::string newBytes, reason;
  EXPECT_FALSE(editor.ApplyUpdates(stats, &damaged, 1, newBytes, reason));
  EXPECT_EQ(reason.rfind("no copy of the damaged stat file could be kept (", 0), 0u) << reason;
  // The reason must be longer than the sentence with empty brackets, which shows that the system's
  // error text was put in.
  EXPECT_GT(reason.size(), std::string("no copy of the damaged stat file could be kept ()").size());
}

}  // namespace
}  // namespace taly
