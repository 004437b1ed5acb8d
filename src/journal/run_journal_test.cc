// Tests of the run journal's bytes: the layout against a journal written field by
// field, round trips of every part, and that no truncated, altered or malformed
// journal is ever taken, in whole or in part.
#include "journal/run_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/journal_file.h"
#include "lists/text_format.h"

namespace taly {
namespace {

// A journal with every part, texts with zero and high bytes, and a missing file.
RunJournal FullJournal() {
  RunJournal journal;
  journal.runTime = 1700000000;
  journal.positions = {{"c:\\max\\max.tly", std::string("\x10\0\0\0\x05\0\0\0DL-Z ", 13)},
                       {"c:\\bink\\bink.tly", "\xff\xfe"}};
  JournalTally dated = testing::Raise("foo.zip", "A", 3, "c:\\files\\util\\foo.zip");
  dated.historyName = "c:\\files\\util\\foo.zip";
  dated.area = "Utilities \xe9";
  dated.days = {{-3, 1}, {20813, 2}};
  journal.upload = JournalUpload{"c:\\up.log", 5000, 0x1234567890abcdefull, "02 Feb 18:46:26 UL: A.ZIP (by Bob)\r\n"};
  journal.lists = {
      {"c:\\files\\util\\files.bbs",
       "c:\\files\\util\\files.bak",
       FingerprintOf("old"),
       FingerprintOf("new"),
       {dated, testing::Raise("bar.zip", "A", 0xFFFFFFFFu, "c:\\files\\util\\bar.zip")},
       {0, 0xFFFFFFFFFFFFFFFFull}},
      {"c:\\lists\\games.bbs", "", FingerprintOf(""), kNoFile, {}, {}},
  };
  journal.stats = JournalStats{"c:\\taly.sta", kNoFile, FingerprintOf("table"), {{"c:\\files\\util\\foo.zip", 3}},
                               {{"c:\\files\\util\\bar.zip", 7}}};
  journal.history = JournalHistory{
      .path = "c:\\history.tsv",
      .append = JournalUpload{"c:\\history.tsv", 120, 77, "2026-12-20\t1\tUtil\tc:\\files\\util\\foo.zip\n"},
      .later = {{20813, "", "b.zip", 0xFFFFFFFFFFull}}};
  journal.waitingSince = 1699990000;
  return journal;
}

TEST(RunJournal, LayoutIsTheDocumentedOne) {
  RunJournal journal;
  journal.runTime = -2;
  journal.positions = {{"a.tly", "xy"}};
  journal.upload = JournalUpload{"up.log", 7, 9, "L\n"};
  JournalTally raise = testing::Raise("a.zip", "D", 2, "c:\\a.zip");
  raise.historyName = "c:\\a.zip";
  raise.area = "Ar";
  raise.days = {{-1, 1}, {3, 1}};
  journal.lists = {{"f.bbs", "f.bak", Fingerprint{true, 3, 4}, kNoFile, {raise}, {11, 12}}};
  journal.stats =
      JournalStats{"t.sta", Fingerprint{true, 5, 6}, Fingerprint{true, 8, 10}, {{"c:\\a.zip", 2}}, {{"c:\\b.zip", 5}}};
  journal.history = JournalHistory{.path = "h.tsv", .append = JournalUpload{"h.tsv", 4, 5, "x\n"},
                                   .later = {{3, "Ar", "c:\\a.zip", 1}}};
  journal.waitingSince = -3;
  std::string expected = testing::RawJournal(-2)
                             .U32(1).Text("a.tly").Text("xy")
                             .U8(1).Text("up.log").U64(7).U64(9).Text("L\n")
                             .U32(1).Text("f.bbs").Text("f.bak").File(1, 3, 4).File(0, 0, 0)
                             .U32(1).Text("a.zip").Text("D").U32(2).Text("c:\\a.zip")
                             .Text("c:\\a.zip").Text("Ar").U32(2).U32(0xFFFFFFFFu).U32(1).U32(3).U32(1)
                             .U32(2).U64(11).U64(12)
                             .U8(1).Text("t.sta").File(1, 5, 6).File(1, 8, 10).U32(1).Text("c:\\a.zip").U32(2)
                             .U32(1).Text("c:\\b.zip").U32(5)
                             .U8(1).Text("h.tsv").U8(1).Text("h.tsv").U64(4).U64(5).Text("x\n")
                             .U32(1).U32(3).Text("Ar").Text("c:\\a.zip").U64(1)
                             .Waiting(-3)
                             .Journal();
  EXPECT_EQ(EncodeJournal(journal), expected);
  EXPECT_EQ(EncodeJournal(RunJournal{}), testing::RawJournal().U32(0).U8(0).U32(0).U8(0).U8(0).Journal());
}

TEST(RunJournal, EveryPartComesBackAsWritten) {
  for (const RunJournal& written : {FullJournal(), RunJournal{}}) {
    RunJournal read;
    read.positions = {{"left", "over"}};
    std::string damage = "stale";
    ASSERT_EQ(ParseJournal(EncodeJournal(written), read, damage), JournalParse::Ok);
    EXPECT_EQ(read, written);
    EXPECT_EQ(damage, "");
  }
  EXPECT_TRUE(RunJournal{}.Empty());
  EXPECT_FALSE(FullJournal().Empty());
}

// A journal that stops anywhere, or has any one byte changed, is never taken and
// never leaves a part of itself behind.
// A list's raises are held in their encoded form, each text against the raise
// before: walking them gives back each raise whole, the ones behind a raise
// with days, with empty or long texts, or sharing a start with the one before
// (longer, shorter, equal), and stat names that end in their entry name in
// lower case, in its own case, whole or not at all, too.
// Every byte value, each next to bytes that lie just inside and outside A to Z.
std::string EveryByte() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += {static_cast<char>(c), '@', 'A', 'Z', '['};
  return bytes;
}

// A raise whose stat name ends in its entry name in lower case, folded one byte at a time.
JournalTally FoldedRaise(const std::string& entryName, const std::string& statHead) {
  std::string stat = statHead;
  for (char c : entryName) stat += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return testing::Raise(entryName, "A", 13, stat);
}

TEST(RunJournal, ListRaisesComeBackInOrderFromTheirBytes) {
  JournalTally dated = testing::Raise("a.zip", "D", 70000, std::string(300, 'x'));
  dated.historyName = "c:\\a.zip";
  dated.area = std::string("\0\xff", 2);
  dated.days = {{-3, 1}, {20813, 69999}};
  std::vector<JournalTally> raises{testing::Raise("", "", 0, ""),
                                   dated,
                                   testing::Raise("b.zip", "A", 1, "c:\\b.zip"),
                                   dated,
                                   testing::Raise("a.zip", "A", 2, "c:\\files\\a.zip"),
                                   testing::Raise("ab.zip", "A", 3, "c:\\files\\ab.zip"),
                                   testing::Raise("a", "A", 4, "c:\\files\\a"),
                                   testing::Raise("a", "A", 4, "c:\\files\\a"),
                                   testing::Raise("a", "AD", 5, "c:\\files\\" + std::string(200, '\xe9')),
                                   testing::Raise("", "", 6, ""),
                                   testing::Raise("B.ZIP", "A", 7, "c:\\files\\b.zip"),
                                   testing::Raise("C.ZIP", "A", 8, "c:\\files\\c.zip"),
                                   testing::Raise("C.ZIP", "A", 9, "c:\\files\\C.ZIP"),
                                   testing::Raise("d.zip", "A", 10, "d.zip"),
                                   testing::Raise("e.zip", "A", 11, "zip"),
                                   testing::Raise("f.zip", "A", 12, "c:\\files\\f.zip"),
                                   // Every byte folded, eight at a time and one by one.
                                   FoldedRaise(EveryByte(), "c:\\files\\"),
                                   FoldedRaise(EveryByte().substr(3, 13), "")};
  JournalTallies held;
  for (const JournalTally& raise : raises) held.push_back(raise);
  EXPECT_EQ(held.size(), raises.size());
  EXPECT_EQ(std::vector<JournalTally>(held.begin(), held.end()), raises);
  EXPECT_EQ(held, JournalTallies(raises));
  JournalTallies copied;
  for (auto at = held.begin(); at != held.end(); ++at) copied.CopyRaise(at);
  EXPECT_EQ(copied, held);
  JournalTallies moved = std::move(copied);
  EXPECT_EQ(moved, held);
  EXPECT_TRUE(copied.empty());  // NOLINT(bugprone-use-after-move): left empty on purpose
  EXPECT_EQ(copied.JournalBytes(), 0u);
  // In a journal they take the layout's bytes, which the body's length counts.
  RunJournal journal;
  journal.lists.push_back(JournalList{.path = "c:\\files\\files.bbs", .backupPath = "c:\\files\\files.bak",
                                      .before = kNoFile, .after = kNoFile, .tallies = held, .proof = {}});
  RunJournal read;
  std::string damage;
  ASSERT_EQ(ParseJournal(EncodeJournal(journal), read, damage), JournalParse::Ok) << damage;
  EXPECT_EQ(read, journal);
  EXPECT_TRUE(JournalTallies().empty());
  EXPECT_EQ(JournalTallies().begin(), JournalTallies().end());
}

// A stat name that ends in its entry name in lower case is held without that
// end: a raise of a list in name order then takes a few bytes.
TEST(RunJournal, AStatNameEndingInItsEntryNameIsHeldWithoutIt) {
  JournalTallies folded, other;
  for (int i = 0; i < 100; ++i) {
    std::string entry = Format("FILE%04d.ZIP", i);
    std::string lower = Format("file%04d.zip", i);
    folded.push_back(testing::Raise(entry, "A", 1, "c:\\files\\" + lower));
    other.push_back(testing::Raise(entry, "A", 1, "c:\\files\\" + lower + "x"));
  }
  EXPECT_LT(folded.HeldBytes(), 100u * 10);
  EXPECT_GT(other.HeldBytes(), folded.HeldBytes() + 100u * 4);
}

// Additions to totals are held each name against the one before: they come
// back whole and in order, also when one set is added behind another, and
// take the layout's bytes in a journal.
TEST(RunJournal, StatUpdatesComeBackInOrderFromTheirBytes) {
  std::vector<JournalStatUpdate> first{{"c:\\files\\a.zip", 1}, {"c:\\files\\ab.zip", 70000}, {"c:\\files\\a", 0}};
  std::vector<JournalStatUpdate> second{{"c:\\files\\a", 2}, {"", 3}, {std::string(200, '\0') + "x", 0xFFFFFFFF}};
  JournalStatUpdates held, behind;
  for (const JournalStatUpdate& update : first) held.push_back(update);
  for (const JournalStatUpdate& update : second) behind.push_back(update.name, update.count);
  JournalStatUpdates empty;
  empty.Append(held);
  EXPECT_EQ(empty, held);
  held.Append(behind);
  held.Append(JournalStatUpdates());
  std::vector<JournalStatUpdate> all = first;
  all.insert(all.end(), second.begin(), second.end());
  EXPECT_EQ(held.size(), all.size());
  EXPECT_EQ(std::vector<JournalStatUpdate>(held.begin(), held.end()), all);
  RunJournal journal;
  journal.stats = JournalStats{"c:\\taly.sta", kNoFile, kNoFile, held, behind};
  RunJournal read;
  std::string damage;
  ASSERT_EQ(ParseJournal(EncodeJournal(journal), read, damage), JournalParse::Ok) << damage;
  EXPECT_EQ(read, journal);
  JournalStatUpdates moved = std::move(behind);
  EXPECT_EQ(moved.size(), second.size());
  EXPECT_TRUE(behind.empty());  // NOLINT(bugprone-use-after-move): left empty on purpose
  EXPECT_EQ(behind.JournalBytes(), 0u);
  held.clear();
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(held.begin(), held.end());
}

// A journal of many raises goes to its file in pieces, never whole: together
// they are the journal, hash and all.
TEST(RunJournal, LargeJournalComesInPiecesThatMakeItWhole) {
  RunJournal journal = FullJournal();
  for (int i = 0; i < 5000; ++i) {
    journal.lists[1].tallies.push_back(testing::Raise(std::to_string(i) + ".zip", "A", 1, "c:\\lists\\" + std::to_string(i)));
  }
  journal.upload->bytes = std::string(200000, 'u');
  std::vector<std::string> pieces;
  EncodeJournalInPieces(journal, [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
  std::string whole;
  for (const std::string& piece : pieces) whole += piece;
  EXPECT_GT(pieces.size(), 3u);
  EXPECT_LT(pieces.front().size(), whole.size() / 2);
  RunJournal read;
  std::string damage;
  ASSERT_EQ(ParseJournal(whole, read, damage), JournalParse::Ok) << damage;
  EXPECT_EQ(read, journal);
  EXPECT_EQ(EncodeJournal(journal), whole);
}

TEST(RunJournal, NoTruncatedOrAlteredJournalIsTaken) {
  const std::string bytes = EncodeJournal(FullJournal());
  const RunJournal untouched = RunJournal{42, {{"mine", "kept"}}, std::nullopt, {}, std::nullopt, std::nullopt};
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    RunJournal read = untouched;
    std::string damage;
    EXPECT_EQ(ParseJournal(bytes.substr(0, size), read, damage), JournalParse::Damaged) << size;
    EXPECT_NE(damage, "") << size;
    EXPECT_EQ(read, untouched) << size;
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string altered = bytes;
    altered[at] = static_cast<char>(altered[at] ^ 0x20);
    RunJournal read = untouched;
    std::string damage;
    EXPECT_NE(ParseJournal(altered, read, damage), JournalParse::Ok) << at;
    EXPECT_EQ(read, untouched) << at;
  }
  RunJournal read;
  std::string damage;
  EXPECT_EQ(ParseJournal(bytes + "x", read, damage), JournalParse::Damaged);
}

// Bodies whose hash matches but whose fields do not fit: each must be refused by
// the field checks themselves, without reading past the body.
TEST(RunJournal, MalformedBodiesAreRefusedByTheirFieldChecks) {
  using testing::RawJournal;
  const char kPastTheEnd[] = "the body ends within a field";
  struct Case {
    const char* what;
    std::string bytes;
    const char* damage;
  };
  const Case cases[] = {
      {"a text longer than the body", RawJournal(0, 2).U32(1).U32(0xFFFFFFF0u).Journal(), "a text runs past the end"},
      {"more positions than there are", RawJournal(0, 2).U32(0xFFFFFFFFu).Text("a").Text("b").Journal(), kPastTheEnd},
      {"the upload flag is 2", RawJournal(0, 2).U32(0).U8(2).U32(0).U8(0).Journal(), "a flag is neither 0 nor 1"},
      {"a list's tally count runs past the end",
       RawJournal(0, 2).U32(0).U8(0).U32(1).Text("f").Text("b").File(1, 1, 1).File(1, 1, 1).U32(5).Journal(), kPastTheEnd},
      {"a missing file with a size",
       RawJournal(0, 2).U32(0).U8(0).U32(1).Text("f").Text("b").File(0, 3, 0).File(1, 1, 1).U32(0).U8(0).Journal(),
       "a missing file has a size"},
      {"the stat part ends within a field", RawJournal(0, 2).U32(0).U8(0).U32(0).U8(1).Text("t").U8(1).Journal(),
       kPastTheEnd},
      {"bytes behind the last part", RawJournal(0, 2).U32(0).U8(0).U32(0).U8(0).U8(0).Journal(),
       "bytes follow the last part"},
      {"no body at all", RawJournal(0, 2).Journal(), kPastTheEnd},
      {"a tally's days run past the end",
       RawJournal().U32(0).U8(0).U32(1).Text("f").Text("b").File(1, 1, 1).File(1, 1, 1).U32(1).Text("a").Text("A")
           .U32(1).Text("").Text("h").Text("").U32(3).U32(1).U32(1).Journal(),
       kPastTheEnd},
      {"the history flag is 2", RawJournal().U32(0).U8(0).U32(0).U8(0).U8(2).Journal(), "a flag is neither 0 nor 1"},
      {"the history part ends within a field", RawJournal().U32(0).U8(0).U32(0).U8(0).U8(1).Text("h").Journal(),
       kPastTheEnd},
  };
  for (const Case& c : cases) {
    RunJournal read;
    std::string damage;
    EXPECT_EQ(ParseJournal(c.bytes, read, damage), JournalParse::Damaged) << c.what;
    EXPECT_TRUE(read.Empty()) << c.what;
    EXPECT_EQ(damage, c.damage) << c.what;
  }
}

// A journal of the previous version has no proofs; it is finished as it is and
// written again in the present version.
TEST(RunJournal, JournalOfThePreviousVersionIsReadWithoutProofs) {
  std::string old = testing::RawJournal(5, 1)
                        .U32(0).U8(0)
                        .U32(1).Text("f.bbs").Text("f.bak").File(1, 3, 4).File(1, 5, 6)
                        .U32(1).Text("a.zip").Text("A").U32(2).Text("c:\\a.zip")
                        .U8(0)
                        .Journal();
  RunJournal read;
  std::string damage;
  ASSERT_EQ(ParseJournal(old, read, damage), JournalParse::Ok) << damage;
  ASSERT_EQ(read.lists.size(), 1u);
  EXPECT_TRUE(read.lists[0].proof.empty());
  EXPECT_EQ(read.lists[0].tallies, (JournalTallies{testing::Raise("a.zip", "A", 2, "c:\\a.zip")}));
  std::string again = EncodeJournal(read);
  EXPECT_EQ(again.substr(8, 4), std::string(1, static_cast<char>(kJournalVersion)) + std::string(3, '\0'));
  RunJournal reread;
  ASSERT_EQ(ParseJournal(again, reread, damage), JournalParse::Ok) << damage;
  EXPECT_EQ(reread, read);
}

// A journal of version 3 or 4 merged its history part into the whole file: its
// later days are taken (they are in neither file state), its updates are not,
// and a journal with any is refused as one of another version.
TEST(RunJournal, HistoryPartOfTheMergingVersionsIsTakenOnlyWithoutUpdates) {
  auto old = [](std::uint32_t updates) {
    testing::RawJournal raw(5, 4);
    raw.U32(0).U8(0).U32(0).U8(0).U8(1).Text("h.tsv").File(1, 2, 3).File(1, 4, 5).U32(updates);
    for (std::uint32_t i = 0; i < updates; ++i) raw.U32(7).Text("Ar").Text("c:\\u.zip").U64(2);
    return raw.U32(1).U32(8).Text("Ar").Text("c:\\l.zip").U64(1).Journal();
  };
  RunJournal read;
  std::string damage;
  ASSERT_EQ(ParseJournal(old(0), read, damage), JournalParse::Ok) << damage;
  ASSERT_TRUE(read.history.has_value());
  EXPECT_EQ(*read.history,
            (JournalHistory{.path = "h.tsv", .append = std::nullopt, .later = {{8, "Ar", "c:\\l.zip", 1}}}));
  RunJournal untouched = read;
  EXPECT_EQ(ParseJournal(old(1), read, damage), JournalParse::UnknownVersion);
  EXPECT_EQ(damage, "version 4, with changes to the history of its own form");
  EXPECT_EQ(read, untouched);
}

TEST(RunJournal, OtherVersionsAndOtherFilesAreToldApart) {
  RunJournal read;
  std::string damage;
  std::string newer = testing::RawJournal(0, kJournalVersion + 1).U32(0).U8(0).U32(0).U8(0).U8(0).Journal();
  EXPECT_EQ(ParseJournal(newer, read, damage), JournalParse::UnknownVersion);
  EXPECT_EQ(damage, "version " + std::to_string(kJournalVersion + 1));
  EXPECT_EQ(ParseJournal(testing::RawJournal(0, 0).U32(0).U8(0).U32(0).U8(0).Journal(), read, damage),
            JournalParse::UnknownVersion);
  EXPECT_EQ(damage, "version 0");
  std::string other = EncodeJournal(FullJournal());
  other[0] = 'X';
  EXPECT_EQ(ParseJournal(other, read, damage), JournalParse::Damaged);
  EXPECT_EQ(damage, "not a run journal");
  EXPECT_TRUE(read.Empty());
}

TEST(RunJournal, OneJournalBesideEachControlFileOrInTheStateDirectory) {
  struct Case {
    std::string control, stateDirectory, journal, mark;
  };
  const Case cases[] = {
      {"c:\\taly\\taly.ctl", "", "c:\\taly\\taly.tlj", "c:\\taly\\taly.tli"},
      {"c:\\taly\\taly", "", "c:\\taly\\taly.tlj", "c:\\taly\\taly.tli"},
      {"c:\\taly.d\\nightly", "", "c:\\taly.d\\nightly.tlj", "c:\\taly.d\\nightly.tli"},
      {"c:\\taly\\odd.TLJ", "", "c:\\taly\\odd.tlk", "c:\\taly\\odd.tli"},  // never the control file itself
      {"taly.ctl", "", "taly.tlj", "taly.tli"},
      {"/etc/taly/taly.ctl", "/var/lib/taly", "/var/lib/taly/taly.tlj", "/var/lib/taly/taly.tli"},
      {"/etc/taly/taly.ctl", "/var/lib/taly/", "/var/lib/taly/taly.tlj", "/var/lib/taly/taly.tli"},
      {"c:\\taly\\odd.tli", "d:\\state", "d:\\state\\odd.tlj", "d:\\state\\odd.tlm"},
      {"c:\\taly.d\\nightly", "d:", "d:nightly.tlj", "d:nightly.tli"},
      {"taly.ctl", "state", "state\\taly.tlj", "state\\taly.tli"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JournalPathFor(c.control, c.stateDirectory), c.journal) << c.control << " in " << c.stateDirectory;
    EXPECT_EQ(InitialisationMarkPath(c.control, c.stateDirectory), c.mark) << c.control << " in " << c.stateDirectory;
  }
}

}  // namespace
}  // namespace taly
