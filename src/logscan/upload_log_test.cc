// Tests of the upload rules on single lines; the carrying of the user from line to
// line over whole logs is tested with the scanner.
#include "logscan/upload_log.h"

#include <gtest/gtest.h>

#include <string>

namespace taly {
namespace {

// A line in the fixed columns of a mailer-style log: level, date and time, tag.
std::string LogLine(const std::string& message) { return "+ 02 Feb 18:46:26 MAX  " + message; }

TEST(UploadLog, UserIsTheMessageUpToItsSecondBlankAndCutsTheLine) {
  UploadFields fields;
  std::string line = LogLine("John Doe calling (U#=17) DL-Z FOO.ZIP");
  EXPECT_EQ(TakeUploadUser(line, fields), LogLine("John Doe"));
  EXPECT_EQ(fields.user, "John Doe");

  std::string other = LogLine("no user field here");
  EXPECT_EQ(TakeUploadUser(other, fields), other);
  EXPECT_EQ(fields.user, "John Doe");  // kept until the next "U#=" line
}

TEST(UploadLog, UserLinesWithoutTwoBlanksStopAtTheLineEnd) {
  struct Case {
    std::string line;
    std::string user;
    std::string cut;
  };
  const std::string oneWord = LogLine("Sysop(U#=1)");
  const std::string twoWords = LogLine("Sysop U#=1");
  const Case cases[] = {
      {oneWord, "Sysop(U#=1)", oneWord},
      {twoWords, "Sysop U#=1", twoWords},
      {"* 02 Feb U#=1", "", "* 02 Feb U#=1"},  // no message column: no user
      {std::string(23, 'x') + "U#=", "U#=", std::string(23, 'x') + "U#="},
  };
  for (const Case& c : cases) {
    UploadFields fields{"previous", "", ""};
    EXPECT_EQ(TakeUploadUser(c.line, fields), c.cut) << c.line;
    EXPECT_EQ(fields.user, c.user) << c.line;
  }
}

TEST(UploadLog, UploadLineTakesDateAndFileByColumns) {
  UploadFields fields{"John Doe", "", ""};
  std::string out;
  TakeUpload(LogLine("UL-Z FOO.ZIP!"), fields, out);  // the file column stops one short of the end
  EXPECT_EQ(out, "02 Feb 18:46:26 UL: FOO.ZIP (by John Doe)\n");

  out.clear();
  std::string forty = LogLine("UL-Z ") + std::string(12, 'f');
  ASSERT_EQ(forty.size(), 40u);
  TakeUpload(forty, fields, out);
  EXPECT_EQ(out, "02 Feb 18:46:26 UL: " + std::string(11, 'f') + " (by John Doe)\n");
}

TEST(UploadLog, ShortUploadLinesAreNeverReadPastTheirEnd) {
  UploadFields fields{"Jo", "", ""};
  std::string out;
  std::string exact = LogLine("UL-Z x");  // 29 characters: an empty file field
  ASSERT_EQ(exact.size(), 29u);
  TakeUpload(exact, fields, out);
  EXPECT_EQ(out, "02 Feb 18:46:26 UL:  (by Jo)\n");

  out.clear();
  for (std::string shorter : {exact.substr(0, 28), std::string("UL-"), std::string("xUL-Z")}) {
    TakeUpload(shorter, fields, out);
  }
  EXPECT_EQ(out, "");
}

TEST(UploadLog, LongFieldsAreCutToTheirRoom) {
  UploadFields fields;
  std::string out;
  std::string longUser(200, 'u');
  TakeUploadUser(LogLine(longUser + " x U#=1"), fields);
  EXPECT_EQ(fields.user, longUser.substr(0, kUploadUserRoom));
  TakeUpload(LogLine("UL-Z " + std::string(300, 'f') + "!"), fields, out);
  EXPECT_EQ(fields.file, std::string(kUploadFileRoom, 'f'));
}

TEST(UploadLog, CutUserLineHidesWhatFollowsFromTheUploadRule) {
  UploadFields fields;
  std::string out;
  std::string line = LogLine("John Doe UL-Z FOO.ZIP U#=3");
  EXPECT_EQ(ApplyUploadRules(line, fields, out), LogLine("John Doe"));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace taly
