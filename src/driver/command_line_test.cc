// Switch reading: lowering, the first two characters, /c, /i and illegal switches.
#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace taly {
namespace {

CommandLine Parse(std::vector<std::string> args) { return ParseCommandLine(args, "/prog/TALY.CTL"); }

TEST(CommandLine, SwitchesByTheirFirstTwoLoweredCharacters) {
  CommandLine line = Parse({"-S", "/Force", "/!", "/xyz", "nsort", "nd"});
  EXPECT_TRUE(line.reportRun);
  EXPECT_TRUE(line.flags.ForceScan);
  EXPECT_TRUE(line.flags.SkipFileLookup);
  EXPECT_TRUE(line.flags.ShowTruthLine);
  EXPECT_TRUE(line.flags.NoSort);
  EXPECT_FALSE(line.illegal);
  EXPECT_EQ(line.controlFile, "/prog/TALY.CTL");
}

TEST(CommandLine, ControlFilePathIsLoweredAndWhole) {
  EXPECT_EQ(Parse({"/CC:\\TEST\\MY.CTL"}).controlFile, "c:\\test\\my.ctl");
  std::string longPath = "/c" + std::string(400, 'x');
  EXPECT_EQ(Parse({longPath}).controlFile.size(), 400u);
}

TEST(CommandLine, InitStopsReadingAndKeepsLaterArgumentsAsWritten) {
  CommandLine line = Parse({"/i", "FILES*", "/Bogus"});
  EXPECT_TRUE(line.initRun);
  EXPECT_FALSE(line.illegal);
  EXPECT_EQ(line.runArguments, (std::vector<std::string>{"/i", "FILES*", "/Bogus"}));
  CommandLine late = Parse({"/s", "/cX.CTL", "/I", "Area"});
  EXPECT_TRUE(late.initRun);
  EXPECT_EQ(late.runArguments[2], "/i");
}

TEST(CommandLine, HelpAndIllegalSwitchWhicheverComesFirst) {
  CommandLine help = Parse({"/?", "/bogus"});
  EXPECT_TRUE(help.helpRequested);
  EXPECT_FALSE(help.illegal);
  CommandLine illegal = Parse({"/Bogus", "/h"});
  EXPECT_TRUE(illegal.illegal);
  EXPECT_FALSE(illegal.helpRequested);
  EXPECT_EQ(illegal.illegalArgument, "/bogus");
  EXPECT_TRUE(Parse({"c:\\taly.ctl"}).illegal);  // /c with a blank: the path is examined on its own
}

// --help and --version count only as whole words; every other argument still
// goes by its first two characters, so -help and -hx stay the help as /h is.
TEST(CommandLine, LongHelpAndVersionAreWholeWords) {
  struct Case {
    std::string argument;
    bool help, version, illegal;
  };
  const Case cases[] = {
      {"--help", true, false, false},   {"--HELP", true, false, false},     {"-help", true, false, false},
      {"--version", false, true, false}, {"--Version", false, true, false}, {"--helpme", false, false, true},
      {"--versions", false, false, true}, {"--h", false, false, true},      {"--", false, false, true},
  };
  for (const Case& c : cases) {
    CommandLine line = Parse({c.argument, "/bogus"});
    EXPECT_EQ(line.helpRequested, c.help) << c.argument;
    EXPECT_EQ(line.versionRequested, c.version) << c.argument;
    EXPECT_EQ(line.illegal, c.illegal) << c.argument;
  }
  EXPECT_TRUE(Parse({"/bogus", "--version"}).illegal);
  EXPECT_FALSE(Parse({"/bogus", "--version"}).versionRequested);
  CommandLine init = Parse({"/i", "--help"});  // after /i, a pattern
  EXPECT_TRUE(init.initRun);
  EXPECT_FALSE(init.helpRequested);
}

TEST(CommandLine, DefaultControlFileBesideTheProgram) {
  EXPECT_EQ(DefaultControlFile("/usr/local/bin/taly"), "/usr/local/bin/TALY.CTL");
  EXPECT_EQ(DefaultControlFile("c:\\taly\\talyw.exe"), "c:\\taly\\TALY.CTL");
}

}  // namespace
}  // namespace taly
