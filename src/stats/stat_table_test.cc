// The statistics store: totals and bucket replacement under a fixed clock, the
// exact stat file bytes, and damaged, old and unopenable stat files.
#include "stats/stat_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "fixtures/stat_file.h"
#include "lists/name_hash.h"
#include "lists/text_format.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fault_injection.h"
#include "stats/stat_table_test_support.h"
#include "support/read_faults.h"
#include "support/test_files.h"

namespace taly {
namespace {

using testing::ReadHostFile;
using testing::ReadStatFixture;
using testing::StatFileBytes;
using testing::StatFixtureEntry;
using testing::TempDriveC;
using testing::WriteHostFile;

// The program's own path for the file that StatDrive::Host() names on the host; tests pass this
// one to StatTable and check the bytes through the other.
const std::string kStatPath = "c:\\taly\\taly.dat";

// A fixed clock that a test moves by hand.
class TestClock {
 public:
  // The lambda holds a pointer to this object and reads now_ at each call, so Set takes effect at
  // once without installing the clock again. The object must stay where it is while it is
  // installed, so it is not to be copied or moved.
  explicit TestClock(std::time_t start) : now_(start) {
    platform::SetClockForTesting([this] { return now_; });
  }
  // Puts an empty function in place of the lambda, which would otherwise go on pointing at a dead
  // object after the test or loop round ends.
  ~TestClock() { platform::SetClockForTesting({}); }
  void Set(std::time_t when) { now_ = when; }

 private:
  std::time_t now_;
};

// A drive c: in a fresh directory, with the stat file's folder in place.
struct StatDrive {
  // The constructor body uses this member, which is built before that body runs.
  TempDriveC dir;
  StatDrive() { testing::MakeHostDirs(dir / "taly"); }
  // For example Host("taly.bad") is the host path of the copy that the program knows as
  // c:\taly\taly.bad.
  std::string Host(const std::string& name = "taly.dat") const { return dir / ("taly/" + name); }
  // An absent file gives a text that no stat file equals, so a comparison fails with a readable
  // message instead of reading an empty optional.
  std::string StatBytes() const { return ReadHostFile(Host()).value_or("<missing>"); }
  // The names in the stat file's folder, in byte order.
  std::vector<std::string> Names() const { return testing::HostDirectoryNames(dir / "taly"); }
};

// count distinct names that all fall into the given bucket.
std::vector<std::string> NamesInBucket(int bucket, std::size_t count) {
  // Tries f0, f1, f2 and so on and keeps those whose hash is the bucket, so repeated calls give
  // the same names in the same order. The loop ends when enough are found: a bucket outside 0 to
  // 100 would keep it running.
  std::vector<std::string> names;
  for (int i = 0; names.size() < count; ++i) {
    std::string name = Format("c:\\files\\f%d.zip", i);
    if (NameHash(name) == bucket) names.push_back(name);
  }
  return names;
}

// The table's entries in bucket order, as fixture entries.
std::vector<StatFixtureEntry> Entries(const StatTable& table) {
  // Goes by bucket and then by slot, the same order as Walked::Entries, so that a comparison of
  // two lists also catches an entry that landed in the wrong slot.
  std::vector<StatFixtureEntry> out;
  for (int b = 0; b < StatTable::kBuckets; ++b)
    for (const StatEntry& e : table.Bucket(b)) out.push_back({e.Name, e.Total, e.LastTime});
  return out;
}

TEST(StatTotals, SetsOrAddsWithSixteenBitWrap) {
  enum Operation { kAdd, kSet };
  struct Case {
    // With nullopt the first SetTotal is skipped, so the operation meets a name that is not in the
    // table. Adding 0 to such a name still has to create an entry, with total 0 and a date.
    std::optional<std::uint16_t> start;  // the total set first, if any
    Operation operation;
    std::uint16_t value;
    // Totals are kept modulo 65536: 65535 plus 1 is 65536, which is stored as 0.
    std::uint16_t expected;
  } cases[] = {
      {10, kAdd, 3, 13},          {10, kSet, 0, 0},           {65535, kAdd, 1, 0},  {std::nullopt, kAdd, 3, 3},
      {std::nullopt, kSet, 7, 7}, {10, kSet, 65535, 65535}, {std::nullopt, kAdd, 0, 0}, {200, kSet, 5, 5},
  };
  for (const Case& c : cases) {
    TestClock clock(1000);
    StatTable table;
    if (c.start) table.SetTotal("c:\\files\\foo.zip", *c.start);
    // Moving the clock between the two steps makes the expected date of 2000 proof that the second
    // operation dated the entry, even where it left the total as it was.
    clock.Set(2000);
    if (c.operation == kAdd)
      AddDownloadsNow(table, "c:\\files\\foo.zip", c.value);
    else
      table.SetTotal("c:\\files\\foo.zip", c.value);
    EXPECT_EQ(Entries(table), (std::vector<StatFixtureEntry>{{"c:\\files\\foo.zip", c.expected, 2000}}))
        << "start " << (c.start ? int{*c.start} : -1) << (c.operation == kAdd ? " add " : " set ") << c.value;
  }
}

TEST(StatTotals, FullBucketGivesUpTheOldestEntry) {
  // Ages are counted back from this time in unsigned 32-bit arithmetic. A stamp of 10 is 99990
  // seconds old, while a stamp of 100005 wraps to 4294967291 and so counts as older than
  // everything dated in the past.
  const std::time_t now = 100000;
  struct Case {
    const char* what;
    std::function<std::uint32_t(std::size_t)> stamp;  // LastTime of entry i
    // The slot expected to be given up. When all ages are equal, or when slots 7 and 30 share the
    // greatest age of 99995, the lowest index wins.
    std::size_t replaced;
  } cases[] = {
      {"all in the current second", [](std::size_t) { return 100000u; }, 0},
      {"oldest in the middle", [](std::size_t i) { return i == 23 ? 10u : 50000u + static_cast<std::uint32_t>(i); }, 23},
      {"ties: lowest index", [](std::size_t i) { return (i == 7 || i == 30) ? 5u : 90000u; }, 7},
      {"clock set back: a future stamp is the oldest",
       [](std::size_t i) { return i == 41 ? 100005u : static_cast<std::uint32_t>(i + 1); }, 41},
  };
  for (const Case& c : cases) {
    TestClock clock(0);
    StatTable table;
    // Fifty names fill the bucket and the fifty-first forces a replacement.
    std::vector<std::string> names = NamesInBucket(17, 51);
    // Each entry gets its own stamp from the case and the total i + 1, so the loop below can tell
    // whether any slot other than the replaced one was moved or changed.
    for (std::size_t i = 0; i < 50; ++i) {
      clock.Set(static_cast<std::time_t>(c.stamp(i)));
      AddDownloadsNow(table, names[i], static_cast<std::uint16_t>(i + 1));
    }
    clock.Set(now);
    AddDownloadsNow(table, names[50], 9);
    const std::vector<StatEntry>& bucket = table.Bucket(17);
    ASSERT_EQ(bucket.size(), 50u) << c.what;
    // The new name has to take over the slot of the old one in place, with its own total of 9 and
    // nothing added from the entry before it; the other 49 slots keep both name and total.
    for (std::size_t i = 0; i < 50; ++i) {
      if (i == c.replaced) {
        EXPECT_EQ(bucket[i].Name, names[50]) << c.what;
        EXPECT_EQ(bucket[i].Total, 9) << c.what;
        EXPECT_EQ(bucket[i].LastTime, now) << c.what;
      } else {
        EXPECT_EQ(bucket[i].Name, names[i]) << c.what << " entry " << i;
        EXPECT_EQ(bucket[i].Total, i + 1) << c.what << " entry " << i;
      }
    }
  }
}

// The entry given up keeps its name's room: the new name must still be exactly
// itself, shorter or longer than the one it replaces.
TEST(StatTotals, TheNameThatReplacesAnotherIsExactlyItself) {
  const std::string shortName = "g1";
  // The bucket follows from the short name; the filler names and the long name are then searched
  // for to match it, so that all of them compete for the same 50 slots.
  const int bucket = NameHash(shortName);
  std::vector<std::string> names = NamesInBucket(bucket, 49);
  std::string longName;
  // Counts up until one long candidate hashes to that bucket; longName stays empty until then and
  // so serves as the loop's condition.
  for (int i = 0; longName.empty(); ++i) {
    std::string candidate = Format("c:\\files\\a much longer directory name\\g%d.zip", i);
    if (NameHash(candidate) == bucket) longName = candidate;
  }
  struct Case {
    const char* what;
    std::string givenUp, replacing;
  } cases[] = {{"shorter than the name given up", longName, shortName},
               {"longer than the name given up", shortName, longName}};
  for (const Case& c : cases) {
    TestClock clock(100);
    StatTable table;
    // This entry is the first in its bucket, hence slot 0, and is dated 100. The 49 fillers dated
    // 200 complete the bucket, so at 300 its age of 200 beats their 100 and it is the one
    // replaced.
    AddDownloadsNow(table, c.givenUp, 3);
    clock.Set(200);
    for (std::size_t i = 0; i < 49; ++i) AddDownloadsNow(table, names[i], 1);
    clock.Set(300);
    AddDownloadsNow(table, c.replacing, 2);
    // If the lookup missed the name just stored, this would take another slot instead of raising
    // the total from 2 to 3. A total carried over from the entry given up would show as 6.
    AddDownloadsNow(table, c.replacing, 1);  // found again by its own name
    const StatEntry& entry = table.Bucket(bucket)[0];
    EXPECT_EQ(entry.Name, c.replacing) << c.what;
    EXPECT_EQ(entry.Total, 3) << c.what;
    EXPECT_EQ(entry.LastTime, 300u) << c.what;
    // A trip through the file's bytes shows that the stored name's length and text agree: a
    // remainder of a longer former name would come back as part of the name.
    StatTable reread;
    ASSERT_EQ(reread.LoadStatBytes(table.EncodedBytes()), kStatRead) << c.what;
    EXPECT_EQ(Entries(reread), Entries(table)) << c.what;
  }
}

// Full buckets give up the entries that a walk over the whole bucket picks,
// through runs of additions at one time, times that go back (a clock set back)
// and the table read again from its bytes between runs.
// The table as a walk over each full bucket for its oldest entry would keep it.
struct Walked {
  std::array<std::vector<StatEntry>, StatTable::kBuckets> buckets;
  // Serves as the reference for AddToTotal: it uses no hashes, counts or age order beside the
  // entries, so a fault in those shows up as a difference between the two tables.
  void Add(const std::string& name, std::uint16_t count, std::uint32_t now) {
    std::vector<StatEntry>& bucket = buckets[static_cast<std::size_t>(NameHash(name))];
    for (StatEntry& entry : bucket) {
      if (entry.Name != name) continue;
      entry.LastTime = now;
      entry.Total = static_cast<std::uint16_t>(entry.Total + count);
      return;
    }
    if (bucket.size() < StatTable::kBucketCapacity) return bucket.push_back(StatEntry{now, count, name});
    // The strict comparison keeps the lowest index among equal ages. The subtraction is unsigned,
    // so an entry dated ahead of now is the oldest: at 200, a date of 250 gives an age of
    // 4294967246.
    std::size_t oldest = 0;
    for (std::size_t i = 1; i < bucket.size(); ++i)
      if (now - bucket[i].LastTime > now - bucket[oldest].LastTime) oldest = i;
    // Overwrites the slot rather than erasing and appending, because the order of slots is part of
    // what the tests compare.
    bucket[oldest] = StatEntry{now, count, name};
  }
  std::vector<StatFixtureEntry> Entries() const {
    std::vector<StatFixtureEntry> out;
    for (const std::vector<StatEntry>& bucket : buckets)
      for (const StatEntry& e : bucket) out.push_back({e.Name, e.Total, e.LastTime});
    return out;
  }
};

TEST(StatTotals, FullBucketsGiveUpWhatAWalkOverTheBucketPicks) {
  std::vector<std::string> names;
  for (int bucket : {5, 6, 7}) {
    // With 140 names competing for 50 slots in each of three buckets, the buckets fill up and many
    // additions bring a name that is not held at the moment.
    std::vector<std::string> some = NamesInBucket(bucket, 140);
    names.insert(names.end(), some.begin(), some.end());
  }
  // A fixed seed makes every execution draw the same sequence, so a failing run number can be
  // reproduced.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    // The lowest bits of such a generator, whose modulus is a power of two, repeat after very few
    // steps; the shift drops them before the remainder is taken.
    return (seed >> 8) % below;
  };
  Walked walked;
  StatTable table;
  std::uint32_t now = 1000;
  int replaced = 0;
  for (int run = 0; run < 60; ++run) {
    // Most runs are later than the one before; some are at the same time, some earlier.
    std::uint32_t step = next(10);
    // Of the ten values of step, 0 to 5 move the time ahead by 1 to 100 seconds, 6 and 7 leave it
    // alone, and 8 and 9 set it back by 1 to 50.
    now = step < 6 ? now + 1 + next(100) : step < 8 ? now : now - 1 - next(50);
    // Each run makes 1 to 120 additions at one time, so a bucket can give up several entries in a
    // row while the clock stands still.
    for (int i = 0, additions = 1 + static_cast<int>(next(120)); i < additions; ++i) {
      const std::string& name = names[next(static_cast<std::uint32_t>(names.size()))];
      auto count = static_cast<std::uint16_t>(1 + next(3));
      std::vector<StatFixtureEntry> before = walked.Entries();
      walked.Add(name, count, now);
      table.AddToTotal(name, count, now);
      if (walked.Entries().size() == before.size() && walked.Entries() != before) ++replaced;
    }
    ASSERT_EQ(Entries(table), walked.Entries()) << "run " << run;
    // In about one run of four the table is rebuilt from its own bytes while the reference is left
    // as it is, so whatever is kept beside the entries must be built anew and still lead to the
    // same picks. The temporary string lives until the call has returned, which keeps the view on
    // it valid.
    if (next(4) == 0) {
      ASSERT_EQ(table.LoadStatBytes(table.EncodedBytes()), kStatRead);
    }
  }
  EXPECT_GT(replaced, 500);
}

// An entry dated at another time than the full bucket's last replacement (the
// clock set back or ahead between two seeds) is aged again before the next
// name replaces one: an entry dated far back is the oldest, and so is one
// dated ahead of the clock.
TEST(StatTotals, AnEntryDatedAtAnotherTimeIsAgedAgainBeforeTheNextReplacement) {
  // Seen from time 200, a date of 50 is 150 seconds old and a date of 250 wraps to a huge age.
  // Both exceed the 99 seconds of the entry dated 101, the oldest of the others.
  for (std::uint32_t redated : {50u, 250u}) {
    std::vector<std::string> names = NamesInBucket(9, 52);
    Walked walked;
    StatTable table;
    auto add = [&](const std::string& name, std::uint32_t now) {
      walked.Add(name, 1, now);
      table.AddToTotal(name, 1, now);
    };
    // Fills the bucket with dates 100 to 149, so names[0] is the oldest and names[49] the
    // youngest.
    for (std::size_t i = 0; i < 50; ++i) add(names[i], 100 + static_cast<std::uint32_t>(i));
    add(names[50], 200);       // puts the bucket in order of age at 200, gives up the first name
    add(names[49], redated);   // the youngest name dated far back, or ahead of the clock
    // This comes at the same time as the replacement two lines above. An order of age left over
    // from that one would still have names[49] as the youngest and would give up names[1] instead.
    add(names[51], 200);       // gives up that name, the oldest now
    EXPECT_EQ(Entries(table), walked.Entries()) << "dated at " << redated;
    // Looks for the name directly as well, so the test does not rest on the reference table alone.
    bool kept = false;
    for (const StatFixtureEntry& entry : Entries(table)) kept = kept || entry.name == names[49];
    EXPECT_FALSE(kept) << "dated at " << redated;
  }
}

TEST(StatTotals, NameAlreadyInAFullBucketIsUpdatedNotReplaced) {
  TestClock clock(500);
  StatTable table;
  std::vector<std::string> names = NamesInBucket(3, 50);
  for (const std::string& name : names) AddDownloadsNow(table, name, 1);
  // The bucket is full and all its dates are equal, so a name wrongly taken for new would push out
  // slot 0. The checks below therefore look at the size, at slot 0, and at the sum of 1 and 4 in
  // slot 49.
  AddDownloadsNow(table, names[49], 4);
  EXPECT_EQ(table.Bucket(3).size(), 50u);
  EXPECT_EQ(table.Bucket(3)[0].Name, names[0]);
  EXPECT_EQ(table.Bucket(3)[49].Total, 5);
}

// Names of one bucket, one length and one end share their hash: they are
// still told apart by their bytes.
TEST(StatTotals, NamesAlikeButForTheirStartAreKeptApart) {
  TestClock clock(700);
  StatTable table;
  const std::vector<std::string> names = {"c:\\files\\ab\\games\\doom\\setup.exe",
                                          "c:\\files\\ba\\games\\doom\\setup.exe",
                                          "d:\\files\\ab\\games\\doom\\setup.exe"};
  for (std::size_t i = 0; i < names.size(); ++i) AddDownloadsNow(table, names[i], static_cast<std::uint16_t>(i + 1));
  // The second pass starts when all three names are present, so a lookup that stopped at a wrong
  // name would put its 10 on another entry; the totals must come out as 11, 12 and 13.
  for (std::size_t i = 0; i < names.size(); ++i) AddDownloadsNow(table, names[i], 10);
  std::vector<StatFixtureEntry> entries = Entries(table);
  // Bucket order depends on the hash values, so the entries are sorted by name before they are
  // compared with a fixed list.
  std::sort(entries.begin(), entries.end(),
            [](const StatFixtureEntry& a, const StatFixtureEntry& b) { return a.name < b.name; });
  EXPECT_EQ(entries, (std::vector<StatFixtureEntry>{{names[0], 11, 700}, {names[1], 12, 700}, {names[2], 13, 700}}));
}

TEST(StatTotals, NameTooLongForTheFileIsNotRecorded) {
  StatTable table;
  // 2048 bytes is the first length refused and 2047 the last accepted. Both ways in, adding and
  // setting, are tried with the refused length, and the single entry left must be the shorter
  // name.
  AddDownloadsNow(table, std::string(2048, 'a'), 1);
  table.SetTotal(std::string(2048, 'b'), 1);
  AddDownloadsNow(table, std::string(2047, 'a'), 1);
  EXPECT_EQ(Entries(table).size(), 1u);
  EXPECT_EQ(Entries(table)[0].name.size(), 2047u);
}

TEST(StatFile, EmptyTableIs206Bytes) {
  StatDrive drive;
  StatTable table;
  EXPECT_EQ(table.ReadStatFile(kStatPath), kStatMissing);
  EXPECT_EQ(table.WriteStatFile(true), kStatWritten);
  // The size is 4 bytes of version, lowest byte first, plus 101 bucket counts of 2 bytes: 4 + 202
  // = 206. The explicit length 4 is needed because the literal contains zero bytes.
  EXPECT_EQ(drive.StatBytes(), std::string("\x07\0\0\0", 4) + std::string(202, '\0'));
}

TEST(StatFile, WrittenBytesMatchTheLayoutAndRoundTrip) {
  StatDrive drive;
  // The four bytes of this time all differ, so a wrong byte order in the file cannot go unnoticed.
  TestClock clock(0x12345678);
  StatTable table;
  ASSERT_EQ(table.ReadStatFile(kStatPath), kStatMissing);
  // Two names in one bucket check that a count of 2 is written and that the entries follow in slot
  // order.
  std::vector<std::string> sameBucket = NamesInBucket(60, 2);
  AddDownloadsNow(table, "c:\\files\\foo.zip", 2);
  table.SetTotal(sameBucket[0], 300);
  AddDownloadsNow(table, sameBucket[1], 65535);
  // An empty name is an entry like the others, written with a name length of 0.
  AddDownloadsNow(table, "", 1);
  ASSERT_EQ(table.WriteStatFile(true), kStatWritten);
  std::string expected = StatFileBytes({{"c:\\files\\foo.zip", 2, 0x12345678},
                                        {sameBucket[0], 300, 0x12345678},
                                        {sameBucket[1], 65535, 0x12345678},
                                        {"", 1, 0x12345678}});
  ASSERT_EQ(drive.StatBytes(), expected);

  StatTable again;
  ASSERT_EQ(again.ReadStatFile(kStatPath), kStatRead);
  EXPECT_EQ(Entries(again), *ReadStatFixture(expected));
  // Writing what was just read must give the same bytes, so a run that changes no total leaves the
  // file's contents as they were.
  ASSERT_EQ(again.WriteStatFile(true), kStatWritten);
  EXPECT_EQ(drive.StatBytes(), expected);
}

TEST(StatFile, ReservedBytesAreReadPastAndWrittenAsZeros) {
  StatDrive drive;
  std::string name = "c:\\a.zip";
  testing::RawStatFile raw;
  raw.EmptyBuckets(NameHash(name)).Count(1);
  // The 12 bytes before a name are the time (16), the total (5), the name's length (8) and four
  // bytes that the reader skips. They are filled with text here, so the final comparison shows
  // whether they were carried over.
  raw.Bytes(std::string("\x10\0\0\0\x05\0\x08\0", 8)).Bytes("RSVD").Bytes(name);
  raw.EmptyBuckets(StatTable::kBuckets - 1 - NameHash(name));
  WriteHostFile(drive.Host(), raw.bytes());
  StatTable table;
  ASSERT_EQ(table.ReadStatFile(kStatPath), kStatRead);
  ASSERT_EQ(table.WriteStatFile(true), kStatWritten);
  EXPECT_EQ(drive.StatBytes(), StatFileBytes({{name, 5, 16}}));
}

TEST(StatFile, OtherVersionStartsEmptyAndIsReplaced) {
  StatDrive drive;
  std::string old = StatFileBytes({{"c:\\old.zip", 9, 1}});
  // The version is stored lowest byte first, so this alone turns 7 into 6; the rest remains a
  // well-formed table whose entry must nevertheless not be loaded.
  old[0] = 6;
  WriteHostFile(drive.Host(), old);
  TestClock clock(77);
  StatTable table;
  ASSERT_EQ(table.ReadStatFile(kStatPath), kStatOldVersion);
  EXPECT_TRUE(Entries(table).empty());
  AddDownloadsNow(table, "c:\\new.zip", 2);
  ASSERT_EQ(table.WriteStatFile(true), kStatWritten);
  EXPECT_EQ(drive.StatBytes(), StatFileBytes({{"c:\\new.zip", 2, 77}}));
}

TEST(StatFile, FailedWriteKeepsTheOldFileAndTheTable) {
  // One round for each step of replacing the file, with the first call of that step made to fail.
  for (platform::FaultPoint point : {platform::FaultPoint::Create, platform::FaultPoint::Write,
                                     platform::FaultPoint::Flush, platform::FaultPoint::Rename}) {
    StatDrive drive;
    std::string old = StatFileBytes({{"c:\\old.zip", 9, 1}});
    WriteHostFile(drive.Host(), old);
    TestClock clock(5);
    StatTable table;
    ASSERT_EQ(table.ReadStatFile(kStatPath), kStatRead);
    AddDownloadsNow(table, "c:\\old.zip", 1);
    platform::FailNth(point, 1);
    EXPECT_EQ(table.WriteStatFile(true), kStatWriteFailed) << static_cast<int>(point);
    // The faults are lifted before the checks, so that the second write can succeed.
    platform::ClearFaults();
    EXPECT_EQ(drive.StatBytes(), old) << static_cast<int>(point);
    // The stat file is the sole name in the folder, so no temporary file is left over from the
    // failed attempt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.dir / "taly"), {}), 1);
    // The table is kept after a failure, so a second call can still write the total of 9 + 1 dated
    // 5.
    ASSERT_EQ(table.WriteStatFile(true), kStatWritten);
    EXPECT_EQ(drive.StatBytes(), StatFileBytes({{"c:\\old.zip", 10, 5}}));
  }
}

// Each read of the stat file fails in turn, with reads of a few bytes: the file is
// unreadable with the read's error, the table stays empty, no damaged copy is
// made and the file is never written; the last round reads it whole.
TEST(StatFile, FailingReadLeavesTheFileAloneAndTheTableEmpty) {
  StatDrive drive;
  const std::vector<StatFixtureEntry> entries{{"c:\\a.zip", 3, 10}, {"c:\\b.zip", 4, 11}, {"c:\\c.zip", 5, 12}};
  const std::string old = StatFileBytes(entries);
  WriteHostFile(drive.Host(), old);
  // Round n makes the n-th read fail. The loop has no bound of its own: it ends when n exceeds the
  // number of reads the file takes, so the fault is not hit and the whole file loads.
  for (int n = 1;; ++n) {
    StatTable table;
    testing::FailingRead fault(n, 32);
    int result = table.ReadStatFile(kStatPath);
    if (!fault.Hit()) {
      ASSERT_EQ(result, kStatRead);
      EXPECT_EQ(Entries(table), ReadStatFixture(old));
      // The file has 266 bytes: 206 for the version and counts plus three entries of 12 + 8.
      // Needing more than five reads shows that it was read in pieces, so failures in the middle
      // of the file were tried too.
      EXPECT_GT(n, 5);
      break;
    }
    ASSERT_EQ(result, kStatUnreadable) << n;
    EXPECT_EQ(platform::LastErrorNumber(), EIO) << n;
    EXPECT_TRUE(Entries(table).empty()) << n;
    // With an entry in the table, a write that went ahead would visibly change the file; the
    // refusal has to come from the failed read, not from an empty table.
    AddDownloadsNow(table, "c:\\new.zip", 1);
    EXPECT_EQ(table.WriteStatFile(true), kStatWriteFailed) << n;
    EXPECT_EQ(drive.StatBytes(), old) << n;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.dir / "taly"), {}), 1) << n;
  }
}

TEST(StatFile, WithoutTheWriteFlagTheFileStaysAndTheTableIsReleased) {
  StatDrive drive;
  std::string old = StatFileBytes({{"c:\\old.zip", 9, 1}});
  WriteHostFile(drive.Host(), old);
  StatTable table;
  ASSERT_EQ(table.ReadStatFile(kStatPath), kStatRead);
  AddDownloadsNow(table, "c:\\old.zip", 1);
  // The result is kStatWritten although nothing is written: without the flag there is nothing that
  // can fail. The table is emptied all the same, so the added download is dropped.
  EXPECT_EQ(table.WriteStatFile(false), kStatWritten);
  EXPECT_TRUE(Entries(table).empty());
  EXPECT_EQ(drive.StatBytes(), old);
}

// A valid file with entries in several buckets, two of them in one bucket.
std::vector<StatFixtureEntry> SampleEntries() {
  std::vector<std::string> pair = NamesInBucket(40, 2);
  return {{"c:\\files\\foo.zip", 12, 1000}, {pair[0], 3, 2000}, {pair[1], 65535, 3000}, {"d:\\x.arj", 1, 4000}};
}

// The entries of the sample whose bytes end at or before length, in file order.
std::vector<StatFixtureEntry> EntriesWithin(const std::vector<StatFixtureEntry>& fileOrder, std::size_t length) {
  std::vector<StatFixtureEntry> whole;
  // Follows the layout: 4 bytes of version, 2 for each bucket's count, then 12 plus the name's
  // length for each entry. The 16-byte name c:\files\foo.zip thus takes 28 bytes, and in bucket 0
  // it would end at 4 + 2 + 28 = 34.
  std::size_t end = 4;
  std::size_t next = 0;
  for (int b = 0; b < StatTable::kBuckets; ++b) {
    end += 2;
    // Relies on fileOrder being sorted by bucket: next moves forward once through the list, and an
    // entry out of order would stop it there.
    for (; next < fileOrder.size() && NameHash(fileOrder[next].name) == b; ++next) {
      end += 12 + fileOrder[next].name.size();
      if (end <= length) whole.push_back(fileOrder[next]);
    }
  }
  return whole;
}

using Names = std::vector<std::string>;

// Every cut of a sound file: shorter than its version it is an old file (no copy),
// longer a damaged one whose whole entries load; its copy appears only when the
// file is replaced, never while it is merely read.
TEST(DamagedStatFile, EveryTruncationLoadsTheWholeEntriesAndIsCopiedOnlyWhenReplaced) {
  std::string full = StatFileBytes(SampleEntries());
  // Reading the bytes back gives the entries in file order, which EntriesWithin needs;
  // SampleEntries lists them without regard to their buckets.
  std::vector<StatFixtureEntry> fileOrder = *ReadStatFixture(full);
  for (std::size_t length = 0; length < full.size(); ++length) {
    StatDrive drive;
    std::string cut = full.substr(0, length);
    WriteHostFile(drive.Host(), cut);
    // The version takes 4 bytes, so with fewer the file cannot even show that it is version 7.
    const bool old = length < 4;
    StatTable table;
    ASSERT_EQ(table.ReadStatFile(kStatPath), old ? kStatOldVersion : kStatDamaged) << length;
    // A cut behind the last entry but before the last count loads all entries and is still
    // reported as damaged.
    EXPECT_EQ(Entries(table), EntriesWithin(fileOrder, length)) << length;
    if (!old) {
      EXPECT_NE(table.DamageDescription().find("ends early"), std::string::npos) << table.DamageDescription();
    }
    EXPECT_EQ(drive.Names(), Names{"taly.dat"}) << "a copy made by reading alone, length " << length;
    ASSERT_EQ(table.WriteStatFile(true), kStatWritten) << length;
    EXPECT_EQ(ReadStatFixture(drive.StatBytes()), EntriesWithin(fileOrder, length)) << length;
    if (old) {
      EXPECT_EQ(drive.Names(), Names{"taly.dat"}) << length;
      EXPECT_TRUE(table.DamagedCopyPath().empty()) << length;
    } else {
      EXPECT_EQ(drive.Names(), (Names{"taly.bad", "taly.dat"})) << length;
      EXPECT_EQ(ReadHostFile(drive.Host("taly.bad")), cut) << length;
      EXPECT_EQ(table.DamagedCopyPath(), "c:\\taly\\taly.bad") << length;
      EXPECT_TRUE(table.DamagedCopyIsNew()) << length;
    }
  }
}

TEST(DamagedStatFile, BadCountsLongNamesAndBytesAfterTheLastBucket) {
  const std::string good = "c:\\files\\foo.zip";  // the one entry before the damage
  const int b = NameHash(good);
  // Builds a new file start on each call: b empty buckets, then bucket b with the good entry. What
  // a case appends therefore begins with the count of bucket b + 1.
  auto before = [&] {
    testing::RawStatFile raw;
    raw.EmptyBuckets(b).Count(1).Entry(1, 5, good);
    return raw;
  };
  // The cases sit on both sides of each limit: a count of 51 is one above a bucket's capacity, and
  // a name of 2048 bytes one above the longest. Sound files need 101 buckets in total: b empty
  // ones, the good one, the one with the long name and 99 - b more, or 100 - b where there is no
  // second entry.
  struct Case {
    const char* what;
    std::string bytes;
    int result;
    std::size_t loaded;
    const char* damage;
  } cases[] = {
      {"count 51", before().Count(51).bytes() + std::string(2000, 'x'), kStatDamaged, 1, "claims 51 entries"},
      {"count 65535", before().Count(65535).bytes(), kStatDamaged, 1, "claims 65535"},
      {"name of 2048 bytes", before().Count(1).EntryWithLength(2, 2, 2048, std::string(2048, 'n')).bytes(),
       kStatDamaged, 1, "name of 2048 bytes"},
      {"name of 65535 bytes", before().Count(1).EntryWithLength(2, 2, 65535, "short").bytes(), kStatDamaged, 1,
       "name of 65535"},
      {"name of 2047 bytes", before().Count(1).Entry(2, 2, std::string(2047, 'n')).EmptyBuckets(99 - b).bytes(),
       kStatRead, 2, ""},
      {"bytes after the last bucket", before().EmptyBuckets(100 - b).Bytes("junk").bytes(), kStatRead, 1, ""},
      {"0x1A padding", before().EmptyBuckets(100 - b).Bytes(std::string(128, '\x1a')).bytes(), kStatRead, 1, ""},
  };
  for (const Case& c : cases) {
    StatDrive drive;
    WriteHostFile(drive.Host(), c.bytes);
    StatTable table;
    ASSERT_EQ(table.ReadStatFile(kStatPath), c.result) << c.what;
    EXPECT_EQ(Entries(table).size(), c.loaded) << c.what;
    EXPECT_EQ(Entries(table)[0], (StatFixtureEntry{good, 5, 1})) << c.what;
    // Finding an empty text succeeds in any string, so this proves nothing for the sound files;
    // the comparison below covers those.
    EXPECT_NE(table.DamageDescription().find(c.damage), std::string::npos) << c.what << ": " << table.DamageDescription();
    if (c.result == kStatRead) {
      EXPECT_EQ(table.DamageDescription(), "") << c.what;
    }
    ASSERT_EQ(table.WriteStatFile(true), kStatWritten) << c.what;
    EXPECT_EQ(ReadStatFixture(drive.StatBytes()).value_or(std::vector<StatFixtureEntry>{}).size(), c.loaded) << c.what;
    if (c.result == kStatDamaged) {
      EXPECT_EQ(ReadHostFile(drive.Host("taly.bad")), c.bytes) << c.what;
    } else {
      EXPECT_EQ(drive.Names(), Names{"taly.dat"}) << c.what;
    }
  }
}

// The copy goes under the first free name unless an earlier copy already holds
// exactly the same bytes; earlier copies are never overwritten.
TEST(DamagedStatFile, ACopyIsKeptOnceAndNothingEarlierIsOverwritten) {
  const std::string full = StatFileBytes(SampleEntries());
  const std::string damaged = full.substr(0, full.size() - 3);
  // Fills all 100 names for a copy, taly.bad and taly.b01 to taly.b99, with other bytes, except
  // that the one given holds the damaged file's bytes.
  auto allTakenBut = [&](const char* same) {
    std::vector<std::pair<std::string, std::string>> files{{"taly.bad", "other"}};
    for (int i = 1; i <= 99; ++i) files.push_back({Format("taly.b%02d", i), "other"});
    for (auto& file : files)
      if (file.first == same) file.second = damaged;
    return files;
  };
  // The case with a gap shows that equal bytes win over a free name: taly.b01 is free, yet
  // taly.b02 is reused. The cases with a longer and a shorter file show that the whole contents
  // must match, not just a common start.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> earlier;  // name and bytes
    const char* copy;
    bool isNew;
  } cases[] = {
      {"no earlier copy", {}, "taly.bad", true},
      {"earlier copies of other damage", {{"taly.bad", "first copy"}, {"taly.b01", "second copy"}}, "taly.b02", true},
      {"the same bytes kept before", {{"taly.bad", damaged}}, "taly.bad", false},
      {"the same bytes after a gap", {{"taly.bad", "other"}, {"taly.b02", damaged}}, "taly.b02", false},
      {"a longer file with the same start", {{"taly.bad", damaged + "x"}}, "taly.b01", true},
      {"a shorter file with the same start", {{"taly.bad", damaged.substr(0, 10)}}, "taly.b01", true},
      {"every name taken, the last by the same bytes", allTakenBut("taly.b99"), "taly.b99", false},
  };
  for (const Case& c : cases) {
    StatDrive drive;
    WriteHostFile(drive.Host(), damaged);
    Names expected{"taly.dat", c.copy};
    for (const auto& [name, bytes] : c.earlier) {
      WriteHostFile(drive.Host(name), bytes);
      expected.push_back(name);
    }
    // When an earlier copy is reused, its name is in the list twice. Sorting puts the two next to
    // each other, as unique requires, and also matches the byte order of Names().
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    StatTable table;
    ASSERT_EQ(table.ReadStatFile(kStatPath), kStatDamaged) << c.what;
    ASSERT_EQ(table.WriteStatFile(true), kStatWritten) << c.what;
    EXPECT_EQ(table.DamagedCopyPath(), std::string("c:\\taly\\") + c.copy) << c.what;
    EXPECT_EQ(table.DamagedCopyIsNew(), c.isNew) << c.what;
    EXPECT_EQ(ReadHostFile(drive.Host(c.copy)), damaged) << c.what;
    for (const auto& [name, bytes] : c.earlier) EXPECT_EQ(ReadHostFile(drive.Host(name)), bytes) << c.what << " " << name;
    EXPECT_EQ(drive.Names(), expected) << c.what;
  }
}

TEST(DamagedStatFile, ReadingAloneNeverKeepsACopy) {
  StatDrive drive;
  const std::string damaged = StatFileBytes(SampleEntries()).substr(0, 40);
  WriteHostFile(drive.Host(), damaged);
  // Several runs over one file, so copies made by reading would pile up and show in the folder.
  for (int run = 0; run < 5; ++run) {
    StatTable table;
    ASSERT_EQ(table.ReadStatFile(kStatPath), kStatDamaged) << run;
    EXPECT_EQ(table.WriteStatFile(false), kStatWritten) << run;
  }
  EXPECT_EQ(drive.Names(), Names{"taly.dat"});
  EXPECT_EQ(drive.StatBytes(), damaged);
}

// A failed copy leaves no half copy and the damaged file in place; a failed
// replacement after the copy leaves that one copy, which the next write reuses.
TEST(DamagedStatFile, FailedCopyOrReplacementKeepsTheFileAndAtMostOneCopy) {
  int failures = 0;
  for (platform::FaultPoint point : {platform::FaultPoint::Create, platform::FaultPoint::Write,
                                     platform::FaultPoint::Flush, platform::FaultPoint::Rename}) {
    // The copy is made before the stat file is replaced, and each takes one call of every step.
    // Failing call 1 therefore stops the copy, and failing call 2 stops the replacement once the
    // copy exists.
    for (int n : {1, 2}) {
      StatDrive drive;
      const std::string full = StatFileBytes(SampleEntries());
      const std::string cut = full.substr(0, full.size() - 1);
      WriteHostFile(drive.Host(), cut);
      TestClock clock(9);
      StatTable table;
      ASSERT_EQ(table.ReadStatFile(kStatPath), kStatDamaged);
      AddDownloadsNow(table, "c:\\new.zip", 1);
      platform::FailNth(point, n);
      int result = table.WriteStatFile(true);
      platform::ClearFaults();
      const std::string what = Format("point %d, call %d", static_cast<int>(point), n);
      EXPECT_EQ(result, kStatWriteFailed) << what;
      if (result == kStatWriteFailed) ++failures;
      EXPECT_EQ(drive.StatBytes(), cut) << what;
      EXPECT_EQ(drive.Names(), (n == 1 ? Names{"taly.dat"} : Names{"taly.bad", "taly.dat"})) << what;
      // After a failure at either stage the table and the damaged bytes are still held, so the
      // retry completes. Where the first attempt had already made the copy, its bytes match and no
      // second name is used.
      ASSERT_EQ(table.WriteStatFile(true), kStatWritten) << what;
      EXPECT_EQ(drive.Names(), (Names{"taly.bad", "taly.dat"})) << what;
      EXPECT_EQ(ReadHostFile(drive.Host("taly.bad")), cut) << what;
      std::vector<StatFixtureEntry> loaded = *ReadStatFixture(drive.StatBytes());
      EXPECT_NE(std::find(loaded.begin(), loaded.end(), StatFixtureEntry{"c:\\new.zip", 1, 9}), loaded.end()) << what;
    }
  }
  EXPECT_GT(failures, 0);
}

TEST(DamagedStatFile, WithNoNameLeftForACopyTheFileIsLeftAlone) {
  StatDrive drive;
  std::string damaged = StatFileBytes(SampleEntries()).substr(0, 50);
  WriteHostFile(drive.Host(), damaged);
  // All 100 names are taken and none holds the damaged bytes, so there is neither a free name nor
  // a copy to reuse.
  WriteHostFile(drive.Host("taly.bad"), "old");
  for (int i = 1; i <= 99; ++i) WriteHostFile(drive.Host(Format("taly.b%02d", i)), "old");
  StatTable table;
  // The lack of a name is reported when reading, before a run has counted anything, and the
  // entries ahead of the damage are not kept either.
  EXPECT_EQ(table.ReadStatFile(kStatPath), kStatDamagedNoCopy);
  EXPECT_TRUE(Entries(table).empty());
  EXPECT_TRUE(table.DamagedCopyPath().empty());
  // Gives the table something to write, so that the unchanged file shows a refusal.
  AddDownloadsNow(table, "c:\\new.zip", 1);
  EXPECT_EQ(table.WriteStatFile(true), kStatWriteFailed);
  EXPECT_EQ(drive.StatBytes(), damaged);
  EXPECT_EQ(ReadHostFile(drive.Host("taly.b99")), "old");
}

TEST(StatFile, ExistingFileThatCannotBeOpenedIsLeftAlone) {
  StatDrive drive;
  testing::MakeHostDirs(drive.Host("taly.dat"));  // a directory where the file should be
  // A file inside the directory would be lost if the directory were removed or replaced; the last
  // check reads it back.
  WriteHostFile(drive.Host("taly.dat/keep"), "keep");
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {{"a directory of that name", kStatPath}, {"a drive that is not mapped", "q:\\taly.dat"}};
  // Both paths must give kStatUnreadable rather than kStatMissing: a missing file starts an empty
  // table that is later written, while here the write has to fail.
  for (const Case& c : cases) {
    StatTable table;
    EXPECT_EQ(table.ReadStatFile(c.path), kStatUnreadable) << c.what;
    AddDownloadsNow(table, "c:\\new.zip", 1);
    EXPECT_EQ(table.WriteStatFile(true), kStatWriteFailed) << c.what;
  }
  EXPECT_EQ(ReadHostFile(drive.Host("taly.dat/keep")), "keep");
}

}  // namespace
}  // namespace taly
