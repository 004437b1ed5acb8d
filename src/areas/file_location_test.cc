// LocateFilesBbs: the order of the three sources and what each one hands back.
#include "areas/file_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/maximus_files.h"
#include "platform/files.h"
#include "support/test_files.h"

namespace taly {
namespace {

using testing::FareaBuilder;
using testing::MaxFilesBuilder;

class LocateFilesBbsTest : public ::testing::Test {
 protected:
  LocateFilesBbsTest() {
    // Areas are numbered from 0 in the order they are added: Area1 is 0, Area3 is 1 and Stored is
    // 2. No files.bbs is written for Area1, so a hit there shows that the configured list is not
    // probed.
    FareaBuilder()
        .AddArea("Area1", "c:\\files\\area1\\")
        .AddArea("Area3", "c:\\files\\area3\\", "c:\\lists\\area3.bbs", 0x0040)
        .AddArea("Stored", "c:\\files\\stored\\")
        .WriteFiles(dir_ / "max/farea.dat");
    // BAR.ZIP points to area 2 (Stored) and LOCKED.ZIP to area 1 (Area3), which is how a name from
    // another directory ends up with their lists.
    MaxFilesBuilder().Add("BAR.ZIP", 2).Add("LOCKED.ZIP", 1).WriteFile(dir_ / "max/maxfiles.idx");
    // The area2 directory belongs to no configured area, so its list can only be found by probing
    // the download directory.
    testing::WriteHostFile(dir_ / "files/area2/files.bbs", "FOO.ZIP [ 0] Foo\r\n");
    testing::WriteHostFile(dir_ / "files/area3/files.bbs", "FOO.ZIP [ 0] Foo\r\n");
    // A list that exists but cannot be opened for writing, whatever the user's rights.
    testing::MakeHostDirs(dir_ / "files/locked/files.bbs");
    settings_.FArea = "c:\\max\\farea.dat";
    settings_.MaxFilesIdx = "c:\\max\\maxfiles.idx";
    // EXPECT is used because a fatal ASSERT returns from its function and cannot be used in a
    // constructor.
    EXPECT_EQ(areas_.LoadAreas(settings_.FArea, std::nullopt, false), kAreasLoaded);
    EXPECT_EQ(maxFiles_.LoadMaxFilesIndex(*settings_.MaxFilesIdx), kMaxFilesLoaded);
  }

  // A location filled as the counting run fills it before the call.
  static FileLocation Prepared(const std::string& name) {
    FileLocation location;
    location.DownloadName = name;
    location.StatName = name;
    // A leftover value lets the kNoArea cases prove that the path is emptied and not merely left
    // alone.
    location.FilesBbsPath = "left over";
    location.Extension = platform::SplitPath(name).extension;
    return location;
  }

  // Declared first, so the drive exists before the other members are built and outlives them on
  // destruction.
  testing::TempDriveC dir_;
  Settings settings_;
  AreaDatabase areas_;
  MaxFilesIndex maxFiles_;
};

TEST_F(LocateFilesBbsTest, SourcesInTheirOrder) {
  struct Case {
    std::string name;
    bool withMaxFiles;
    bool relaxed;
    int result;
    std::string filesBbsPath, listType, statName, extension;
  };
  // In the relaxed row, bar.arj matches BAR.ZIP by its base BAR. The stat name then takes the
  // record's extension in lower case, giving BAR.zip in Stored. The strict row with the same name
  // finds nothing, since BAR.ARJ is not in the index.
  const Case cases[] = {
      // The configured list is taken on the configuration's word, present or not.
      {"c:\\files\\area1\\foo.zip", true, false, kFoundInAreaConfig, "c:\\files\\area1\\files.bbs", "A",
       "c:\\files\\area1\\foo.zip", ".zip"},
      // A writable files.bbs in the directory does not beat the configured list.
      {"c:\\files\\area3\\foo.zip", true, false, kFoundInAreaConfig, "c:\\lists\\area3.bbs", "D",
       "c:\\files\\area3\\foo.zip", ".zip"},
      {"c:\\files\\area2\\foo.zip", true, false, kFoundInDownloadDir, "c:\\files\\area2\\files.bbs", "A",
       "c:\\files\\area2\\foo.zip", ".zip"},
      {"c:\\files\\locked\\foo.zip", false, false, kNoArea, "", "A", "c:\\files\\locked\\foo.zip", ".zip"},
      {"c:\\files\\missing\\foo.zip", false, false, kNoArea, "", "A", "c:\\files\\missing\\foo.zip", ".zip"},
      {"c:\\files\\locked\\bar.zip", true, false, kFoundInMaxFilesIdx, "c:\\files\\stored\\files.bbs", "A",
       "c:\\files\\stored\\BAR.ZIP", ".zip"},
      {"c:\\incoming\\locked.zip", true, false, kFoundInMaxFilesIdx, "c:\\lists\\area3.bbs", "D",
       "c:\\files\\area3\\LOCKED.ZIP", ".zip"},
      {"c:\\incoming\\bar.arj", true, true, kFoundInMaxFilesIdx, "c:\\files\\stored\\files.bbs", "A",
       "c:\\files\\stored\\BAR.zip", ".zip"},
      {"c:\\incoming\\bar.arj", true, false, kNoArea, "", "A", "c:\\incoming\\bar.arj", ".arj"},
      {"c:\\incoming\\bar.zip", false, false, kNoArea, "", "A", "c:\\incoming\\bar.zip", ".zip"},
  };
  for (const Case& c : cases) {
    // The match mode is read from the settings at each lookup, so it can change between cases
    // without loading the index again.
    settings_.RelaxedIndexMatch = c.relaxed;
    FileLocation location = Prepared(c.name);
    // A null index switches off the last source: the final row fails although BAR.ZIP is in the
    // loaded index.
    EXPECT_EQ(LocateFilesBbs(location, areas_, c.withMaxFiles ? &maxFiles_ : nullptr, settings_), c.result)
        << c.name;
    EXPECT_EQ(location.FilesBbsPath, c.filesBbsPath) << c.name;
    EXPECT_EQ(location.ListType, c.listType) << c.name;
    EXPECT_EQ(location.StatName, c.statName) << c.name;
    EXPECT_EQ(location.Extension, c.extension) << c.name;
    // Only StatName may take the indexed name; the name from the log has to survive even a
    // maxfiles.idx hit.
    EXPECT_EQ(location.DownloadName, c.name);
  }
}

TEST_F(LocateFilesBbsTest, NameWithoutDirectoryProbesTheCurrentDirectory) {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_ / "files/area2");
  FileLocation location = Prepared("foo.zip");
  LocateResult result = LocateFilesBbs(location, areas_, &maxFiles_, settings_);
  // The current directory belongs to the whole process, so it is put back before the fixture
  // removes the temporary drive.
  std::filesystem::current_path(before);
  EXPECT_EQ(result, kFoundInDownloadDir);
  EXPECT_EQ(location.FilesBbsPath, "files.bbs");
}

TEST_F(LocateFilesBbsTest, ReadOnlyListIsPassedOver) {
  const std::string list = dir_ / "files/area2/files.bbs";
  std::filesystem::permissions(list, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  if (platform::CanOpenReadWrite("c:\\files\\area2\\files.bbs")) {
    GTEST_SKIP() << "file modes do not bind this user";
  }
  FileLocation location = Prepared("c:\\files\\area2\\foo.zip");
  // With a null index no later source can answer, so kNoArea shows that the unwritable list itself
  // was rejected.
  EXPECT_EQ(LocateFilesBbs(location, areas_, nullptr, settings_), kNoArea);
  EXPECT_EQ(location.FilesBbsPath, "");
}

TEST_F(LocateFilesBbsTest, NamesBeyondThePlatformLimits) {
  const platform::PathLimits dos{8, 4, 129, 144};
  FileLocation fits = Prepared("c:\\files\\area1\\short.zip");
  EXPECT_EQ(LocateFilesBbs(fits, areas_, &maxFiles_, settings_, dos), kFoundInAreaConfig);
  // A cut name could name another file's list: a name that does not fit is placed nowhere.
  for (const char* name : {"c:\\files\\area1\\longername.zip", "c:\\files\\area1\\foo.html"}) {
    FileLocation location = Prepared(name);
    EXPECT_EQ(LocateFilesBbs(location, areas_, &maxFiles_, settings_, dos), kNoArea) << name;
    EXPECT_EQ(location.FilesBbsPath, "") << name;
  }

  // The files.bbs candidate may be 259 characters long on the host, not 260.
  for (std::size_t inner : {45u, 46u}) {
    const std::string a(200, 'a'), b(inner, 'b');
    testing::WriteHostFile(dir_ / ("files/" + a + "/" + b + "/files.bbs"), "");
    const std::string folder = "c:\\files\\" + a + "\\" + b + "\\";
    FileLocation location = Prepared(folder + "x.zip");
    int expected = (folder + "files.bbs").size() <= 259 ? kFoundInDownloadDir : kNoArea;
    EXPECT_EQ(LocateFilesBbs(location, areas_, nullptr, settings_), expected) << folder.size();
  }
}

}  // namespace
}  // namespace taly
