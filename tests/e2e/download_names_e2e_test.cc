// Names from logs confined to the BBS's drives: "." and ".." resolved inside the
// drive, host paths taken as their drive's paths, and every name outside the
// drives refused without a file opened for it.
#include <gtest/gtest.h>

#include <map>

#include "e2e/bbs_tree.h"
#include "e2e/stat_reader.h"

namespace taly::testing {
namespace {

// Feeds the program logs whose download names are written in unusual ways and checks which of them
// count. NamesTree sets up two areas, each with its list in its own directory, and a log with the
// names under test. A name that resolves to a drive path must raise the counter and the total of
// that path, however it was spelled. A refused name must leave a message on standard error, a line
// in the activity log where that is checked, and no entry in the totals. Each run still ends with
// zero.
const std::string kControl =
    "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\n"
    "BBSLog c:\\logs\\bbs.log\r\nLogFile c:\\taly.log\r\nStatistics c:\\taly.sta\r\n";
const std::string kAreas = "Util c:\\files\\util\r\nGames c:\\files\\games\r\n";
const std::string kUtilList = "FOO.ZIP        [  3] Foo\r\n";
const std::string kGamesList = "DOOM.ZIP       [  1] Doom\r\n";

std::string Dl(const std::string& name) { return ": 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }

struct NamesTree : BbsTree {
  explicit NamesTree(const std::string& log, const std::string& extraControl = "") {
    environment["WINEPREFIX"] = Host("c:\\no-wine");  // no drive but C: is mapped
    Write("c:\\taly.ctl", kControl + extraControl);
    Write("c:\\areas.txt", kAreas);
    Write("c:\\files\\util\\FILES.BBS", kUtilList);
    Write("c:\\files\\games\\FILES.BBS", kGamesList);
    Write("c:\\logs\\bbs.log", log);
  }
  std::map<std::string, std::uint16_t> Totals() const {
    return StatTotals(Read("c:\\taly.sta").value_or("")).value_or(std::map<std::string, std::uint16_t>{});
  }
  // The activity log's line that holds text, or empty.
  std::string LogLineWith(const std::string& text) const {
    // Only the first match is looked at. If it is on the log's first line, rfind gives npos; npos
    // + 1 wraps to 0, so the length is still counted from the start of the text.
    std::string log = Read("c:\\taly.log").value_or("");
    std::size_t at = log.find(text);
    if (at == std::string::npos) return std::string();
    std::size_t start = log.rfind('\n', at);
    return log.substr(start == std::string::npos ? 0 : start + 1, log.find('\n', at) - (start + 1));
  }
};

TEST(DownloadNames, DotsResolveInsideTheDriveAndNeverClimbAboveIt) {
  NamesTree tree(Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\GAMES\\..\\UTIL\\.\\FOO.ZIP") +
                 Dl("C:\\FILES\\UTIL\\..\\..\\..\\..\\OUTSIDE\\DD\\EVIL.ZIP") + Dl("C:\\FILES\\UTIL\\..\\..\\..\\..\\OUTSIDE\\DD\\EVIL.ZIP"));
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("  Incremented DLC for foo.zip by 2 to 5\n"), std::string::npos) << r.err;
  // The message shows the name in lower case with its dots still in place, not a resolved path.
  const std::string evil = "c:\\files\\util\\..\\..\\..\\..\\outside\\dd\\evil.zip";
  const std::string refused = "  Refused \"" + evil + "\" (it climbs above its drive's root), skipping file!\n";
  // This must end the test on failure: with no match, find and rfind below would both give npos
  // and compare as equal.
  ASSERT_NE(r.err.find(refused), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(refused), r.err.rfind(refused)) << "one line for each name";
  std::string line = tree.LogLineWith("TALY Refused download name \"" + evil + "\": it climbs above its drive's root");
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line[0], '!');
  EXPECT_EQ(tree.Totals(), (std::map<std::string, std::uint16_t>{{"c:\\files\\util\\foo.zip", 2}}));
}

TEST(DownloadNames, AHostPathUnderADriveCountsUnderItsDrivePath) {
#ifdef _WIN32
  GTEST_SKIP() << "the tree's native path is on drive C: itself, which TALY_DRIVE_C stands in for (DriveMap's test "
                  "covers native paths under a drive's directory)";
#endif
  NamesTree tree("");
  // The log is written after the tree is built because its names need the tree's own host path.
  // DOOM.ZIP appears once as a host path and once as a DOS path; both must join under one name,
  // giving 1 + 2 = 3.
  tree.Write("c:\\logs\\bbs.log", Dl(tree.Host("c:\\files\\games") + "/DOOM.ZIP") + Dl("C:\\FILES\\GAMES\\DOOM.ZIP") +
                                      Dl(tree.Host("c:\\files\\util") + "/FOO.ZIP"));
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("  Incremented DLC for doom.zip by 2 to 3\n"), std::string::npos) << r.err;
  EXPECT_EQ(tree.Totals(), (std::map<std::string, std::uint16_t>{{"c:\\files\\games\\doom.zip", 2},
                                                                   {"c:\\files\\util\\foo.zip", 1}}));
}

TEST(DownloadNames, IgnorePathAppliesToTheDrivePathOfAHostPath) {
#ifdef _WIN32
  GTEST_SKIP() << "the tree's native path is on drive C: itself, which TALY_DRIVE_C stands in for (DriveMap's test "
                  "covers native paths under a drive's directory)";
#endif
  // The ignored path is given in DOS form while the log names the file by its host path, so the
  // match works only after the name has become a drive path.
  NamesTree tree("", "IgnorePath c:\\files\\games\r\n");
  tree.Write("c:\\logs\\bbs.log", Dl(tree.Host("c:\\files\\games") + "/DOOM.ZIP") + Dl("C:\\FILES\\UTIL\\FOO.ZIP"));
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("doom.zip"), std::string::npos) << r.err;
  EXPECT_EQ(tree.Read("c:\\files\\games\\FILES.BBS"), kGamesList);
  EXPECT_EQ(tree.Totals(), (std::map<std::string, std::uint16_t>{{"c:\\files\\util\\foo.zip", 1}}));
}

// Win32 names every drive of the system natively: only the POSIX host has names
// outside every drive.
TEST(DownloadNames, NamesOutsideEveryMappedDriveAreRefusedAndNothingIsOpened) {
#ifdef _WIN32
  GTEST_SKIP() << "every drive of the system is a drive of the program";
#endif
  TempDir outside;
  // The list really holds EVIL.ZIP, and an area for its directory is added below. Without the
  // refusal the file would be found, its counter raised to 2 and a FILES.BAK left beside it.
  WriteHostFile(outside / "other/FILES.BBS", "EVIL.ZIP       [  1] Evil\r\n");
  NamesTree tree(Dl(outside.path() + "/other/EVIL.ZIP") + Dl("D:\\FILES\\EVIL.ZIP") + Dl("C:\\FILES\\UTIL\\FOO.ZIP"));
  tree.Write("c:\\areas.txt", kAreas + "Other " + outside.path() + "/other\r\n");
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string lowered = outside.path() + "/other/evil.zip";
  // The program reports names in lower case, and the temporary directory's path may hold capitals.
  for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  EXPECT_NE(r.err.find("  Refused \"" + lowered + "\" (it lies outside every mapped drive), skipping file!\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("  Refused \"d:\\files\\evil.zip\" (drive D: is not mapped (set TALY_DRIVE_D to the directory "
                       "that stands for it)), skipping file!\n"),
            std::string::npos)
      << r.err;
  // D: is refused for a reason of its own: the name is a proper DOS path, but no directory stands
  // for that drive.
  EXPECT_FALSE(tree.LogLineWith("TALY Refused download name \"d:\\files\\evil.zip\": drive D: is not mapped").empty());
  EXPECT_EQ(ReadHostFile(outside / "other/FILES.BBS"), "EVIL.ZIP       [  1] Evil\r\n");
  EXPECT_FALSE(HostFileExists(outside / "other/FILES.BAK"));
  EXPECT_EQ(tree.Totals(), (std::map<std::string, std::uint16_t>{{"c:\\files\\util\\foo.zip", 1}}));
}

}  // namespace
}  // namespace taly::testing
