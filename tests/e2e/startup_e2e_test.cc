// The start of every run, end to end: banner, help, switches, control file
// results, activity log and upload log.
#include <gtest/gtest.h>

#include "e2e/bbs_tree.h"

namespace taly::testing {
namespace {

// The least a control file needs here: both required counter settings, and an area file so that
// the warning about missing areas stays away. It ends with a line end, so a test can append
// further statements directly.
const std::string kMinimalControl = "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\n";

TEST(Startup, HelpTextOnStandardOutput) {
  BbsTree tree;
  // Switches are taken in order and the first that settles the run wins: the bad one after /? goes
  // unreported. IllegalSwitchBeforeHelp has the reverse order.
  ProgramResult r = tree.Run({"/?", "/bogus"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  // rfind with position 0 is a prefix test. It has to stop the test on failure, since the substr
  // below cuts the output by the banner's length.
  ASSERT_EQ(r.out.rfind(kBannerText, 0), 0u);
  std::string help = r.out.substr(std::string(kBannerText).size());
  // The help's own first line is not pinned down, only the four bytes that end it. Skipping those
  // 4 leaves the text that must then match up to the very end of the output.
  std::size_t firstLine = help.find("\r\n\n\n");
  ASSERT_NE(firstLine, std::string::npos);
  EXPECT_EQ(help.substr(firstLine + 4),
            "TALY is a download counter for Maximus 3.x and a wide range of mailers.\r\n\n"
            "TALY will read all logs into memory, parse them and increase download\r\n"
            "counters in your Files.Bbs accordingly.\r\n\n"
            "Switches:\r\n\n"
            " /c<cfg_file> - use cfg_file instead of TALY.CTL\r\n"
            " /i <areas>   - initialize download counters in specified Maximus\r\n"
            "                file areas (wildcards allowed)\r\n"
            "                read all DLCs and initalize statfile\r\n"
            " /f           - force; will process all downloads even if already processed\r\n"
            " /s           - create 'Top Files' BBS/text from stat file\r\n"
            " /? or /h     - this help text\r\n\n\n");
  // A dash serves as well as a slash, and the letter's case does not matter.
  EXPECT_EQ(tree.Run({"-H"}).exitCode, 0);
  ProgramResult longForm = tree.Run({"--help"});
  EXPECT_EQ(longForm.exitCode, 0);
  EXPECT_EQ(longForm.out, r.out);
  EXPECT_EQ(longForm.err, "");
}

TEST(Startup, VersionAloneOnStandardOutput) {
  BbsTree tree;
  // As with help, the later bad switch is not reached. Here the output is compared whole, so a
  // banner before the version would fail the test.
  ProgramResult r = tree.Run({"--version", "/bogus"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "TALY 1.35\n");
  EXPECT_EQ(r.err, "");
}

TEST(Startup, IllegalSwitchBeforeHelp) {
  BbsTree tree;
  // The bad switch comes first, so the run ends with 1 and no help follows the banner. The message
  // shows the switch in lower case.
  ProgramResult r = tree.Run({"/BOGUS", "/?"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, kBannerText);
  EXPECT_EQ(r.err, "\nIllegal command line switch: \"/bogus\"\n/? (or --help) shows the switches.\n");
  // The file name must follow /c without a blank. Split in two, the path is judged as a switch of
  // its own, and the message names it rather than /c.
  ProgramResult split = tree.Run({"/c", "c:\\taly.ctl"});
  EXPECT_EQ(split.err, "\nIllegal command line switch: \"c:\\taly.ctl\"\n/? (or --help) shows the switches.\n");
  // The long form must match as a whole; beginning with --help is not enough.
  ProgramResult nearMiss = tree.Run({"--helpme"});
  EXPECT_EQ(nearMiss.exitCode, 1);
  EXPECT_EQ(nearMiss.err, "\nIllegal command line switch: \"--helpme\"\n/? (or --help) shows the switches.\n");
}

TEST(Startup, ControlFileThatCannotBeOpenedIsNamed) {
  BbsTree tree;
  ProgramResult r = tree.Run({"/CC:\\TEST\\MY.CTL"});
  EXPECT_EQ(r.exitCode, 1);
  // The path is reported in lower case however it was typed. The comparison stops at the bracket
  // because the reason after it is the system's.
  EXPECT_EQ(r.err.rfind("\xfe Reading config...\n  Can't open c:\\test\\my.ctl (", 0), 0u) << r.err;
}

TEST(Startup, DefaultControlFileBesideTheProgramIsUsed) {
  BbsTree tree;
  // The build directory holds no TALY.CTL: the message names the default path.
  ProgramResult r = tree.Run({});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("TALY.CTL"), std::string::npos) << r.err;
}

TEST(Startup, EveryControlFileResultMessage) {
  struct Case {
    std::string control;
    int exitCode;
    std::string message;
  };
  // Rows that start with this pass the check for required settings and reach the checks made after
  // it. Rows without it show that a bad value is reported first: "Top 0" alone complains of Top,
  // not of the missing CounterStyle.
  const std::string base = "CounterStyle 1\r\nCounterLength 3\r\n";
  const Case cases[] = {
      {"; comment\r\nCounterStyle\r\n", 1, "  Illegal config line in taly.ctl\n  (Line 2, \"CounterStyle\")\n"},
      {"CounterStyle 5\r\n", 1, "  Illegal CounterStyle in taly.ctl\n"},
      {"CounterLength 7\r\n", 1, "  Illegal CounterLength (must be 1-6) in taly.ctl\n"},
      {"MaxFileAreas 3000\r\n", 1, "  Illegal MaxFileAres (must be 1-2048) in taly.ctl\n"},
      {"  ; Not A Comment\r\n", 1, "  Unknown config line in taly.ctl\n  (Line 1, \"  ; Not A Comment\")\n"},
      {"", 1, "  Need CounterStyle in taly.ctl\n"},
      {"CounterStyle 1\r\n", 1, "  Need CounterLength in taly.ctl\n"},
      {"Top 0\r\n", 1, "  Illegal Top (must be 1-100) in taly.ctl\n"},
      {"MaxDescLen 2000\r\n", 1, "  Illegal TruncateDesc (must be 0-1024) in taly.ctl\n"},
      {"SortBy size\r\n", 1, "  Illegal SortBy (must be either name or date) in taly.ctl\n"},
      {"SortOrder up\r\n", 1, "  Illegal SortOrder (must be ascending or descending) in taly.ctl\n"},
      {base + "SortBy name\r\n", 1, "  You didn't specify SortOrder in taly.ctl\n"},
      {"Tabulate 0 10\r\n", 1, "  Illegal Tabulate value (must be 0-40) in taly.ctl\n"},
      {base + "MaxFilesIdx c:\\max\\maxfiles.idx\r\n", 1, "  You can't use Maxfiles.Idx without Area.Dat\n"},
      {"Tabulate 10\r\n", 1, "  Illegal Tabulate syntax (must be \"Tabulate val1 val2\")\n"},
      {"PageLength 0\r\n", 1, "  Illegal page length (cannot be 0)\n"},
      {base + "BBSOut c:\\top.bbs\r\n", 1, "  Missing BBSLine statement (can't use BBSOut without BBSLine)\n"},
      {base + "TextOut c:\\top.txt\r\n", 1, "  Missing TextLine statement (can't use TextOut without TextLine)\n"},
  };
  // Each row gets a fresh tree, so nothing a former run left can affect the next.
  for (const Case& c : cases) {
    BbsTree tree;
    tree.Write("c:\\taly.ctl", c.control);
    ProgramResult r = tree.RunWithControl();
    EXPECT_EQ(r.exitCode, c.exitCode) << c.control;
    // Equality, not a search: the run stops at the first error and prints nothing after it.
    EXPECT_EQ(r.err, "\xfe Reading config...\n" + c.message) << c.control;
    EXPECT_EQ(r.out, kBannerText);
  }
}

TEST(Startup, MissingAreaConfigurationIsOnlyAWarning) {
  BbsTree tree;
  // kMinimalControl would not do here, as its area file silences the warning under test.
  tree.Write("c:\\taly.ctl", "CounterStyle 1\r\nCounterLength 3\r\n");
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 0);
  // Only the beginning is compared, because the run goes on after a warning.
  EXPECT_EQ(r.err.rfind("\xfe Reading config...\n"
                        "  Area.Dat and ASCII Areafile not specified. CD-ROM/Init Runs not possible.\n",
                        0),
            0u)
      << r.err;
}

TEST(Startup, ActivityLogThatCannotBeOpened) {
  BbsTree tree;
  // The directory is never created, so opening the log must fail.
  tree.Write("c:\\taly.ctl", kMinimalControl + "LogFile c:\\no\\such\\dir\\taly.log\r\n");
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 1);
  // The line under the message names the file both ways and says why.
  EXPECT_EQ(r.err.rfind("\xfe Reading config...\n  Error opening log file!\n  (c:\\no\\such\\dir\\taly.log (", 0), 0u)
      << r.err;
#ifndef _WIN32
  // Off Windows the system's wording is known, so the whole text can be compared: the path as
  // configured, then the host path it stands for, then the reason.
  EXPECT_EQ(r.err, "\xfe Reading config...\n  Error opening log file!\n  (c:\\no\\such\\dir\\taly.log (" +
                       tree.Host("c:\\no\\such\\dir\\taly.log") + "): No such file or directory)\n");
#endif
}

TEST(Startup, UploadLogThatCannotBeOpened) {
  BbsTree tree;
  // The activity log can be opened and only the upload log cannot, so the failure has a place to
  // be recorded.
  tree.Write("c:\\taly.ctl", kMinimalControl + "LogFile c:\\taly.log\r\nUploadLog c:\\no\\dir\\up.log\r\n");
  ProgramResult r = tree.RunWithControl();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("\xfe Reading config...\n  Error opening upload log file: ", 0), 0u) << r.err;
  std::string log = tree.Read("c:\\taly.log").value_or("");
  // PlatformText is applied to the expected pieces that contain line ends; the message cut off at
  // "errno=" has none and is searched for as it is.
  EXPECT_NE(log.find(PlatformText("TALY Begin, TALY 1.35\n")), std::string::npos);
  EXPECT_NE(log.find("! "), std::string::npos);
  EXPECT_NE(log.find("TALY Couldn't open upload log file c:\\no\\dir\\up.log, errno="), std::string::npos);
  // The log is closed properly even when the run fails at startup: the end line with its count of
  // 0 and the blank line after it are still written.
  EXPECT_NE(log.find(PlatformText("TALY End. 0 files processed\n\n")), std::string::npos);
}

// A bare /c names no file: it must not be taken for the current directory.
TEST(Startup, BareControlSwitchNamesNoFile) {
  BbsTree tree;
  for (const char* bare : {"/c", "-C"}) {
    ProgramResult r = tree.Run({bare});
    EXPECT_EQ(r.exitCode, 1) << bare;
    // The empty name leaves two blanks in a row, one from either side of it.
    EXPECT_EQ(r.err, "\xfe Reading config...\n  Can't open  (No such file or directory)\n") << bare;
  }
}

}  // namespace
}  // namespace taly::testing
