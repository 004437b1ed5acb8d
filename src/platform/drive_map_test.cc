// The drive map: host paths under a mapped drive's directory become that drive's
// paths, the drive with the longest directory wins, and on POSIX hosts a name
// outside every drive or on a drive that is not mapped is told apart.
#include "platform/drive_map.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::ScopedEnv;
using taly::testing::TempDir;

std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c == '/') c = '\\';
  }
  return text;
}

struct Placed {
  DrivePlace place;
  std::string path;
};

Placed PlaceIn(const DriveMap& map, const std::string& name) {
  std::string path;
  std::string reason;
  DrivePlace place = map.Place(name, path, reason);
  return Placed{place, place == DrivePlace::OnDrive ? path : reason};
}

TEST(DriveMap, HostPathsBecomeTheirDrivesPaths) {
  TempDir dir;
  taly::testing::MakeHostDirs(dir / "bbs/cdrom");
  // Letters that no temporary directory lies on, so that its native path is no
  // path of a mapped drive on Win32.
  ScopedEnv x("TALY_DRIVE_X", dir / "bbs");
  ScopedEnv y("TALY_DRIVE_Y", dir / "bbs/cdrom");
  ScopedEnv prefix("WINEPREFIX", dir / "no-wine");
  DriveMap map;
  std::string bbs = Lowered(dir / "bbs");
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {bbs + "\\files\\games\\doom.zip", "x:\\files\\games\\doom.zip"},
      {bbs + "\\cdrom\\old\\x.zip", "y:\\old\\x.zip"},  // the longer directory wins
      {"x:\\cdrom\\old\\x.zip", "y:\\old\\x.zip"},      // one file, one name
      {"x:\\files\\x.zip", "x:\\files\\x.zip"},
      {"files\\x.zip", "files\\x.zip"},
      {"x.zip", "x.zip"},
  };
  for (const Case& c : cases) {
    Placed placed = PlaceIn(map, c.name);
    EXPECT_EQ(placed.place, DrivePlace::OnDrive) << c.name;
    EXPECT_EQ(placed.path, c.expected) << c.name;
  }
}

// As under Wine, whose drive Z: is the root: every drive overlaps it, and each
// name is placed on the drive with the longest directory that holds it.
TEST(DriveMap, OnPosixHostsADriveOfTheRootHoldsWhatNoOtherDriveHolds) {
#ifdef _WIN32
  GTEST_SKIP() << "the root of a POSIX host";
#endif
  TempDir dir;
  taly::testing::MakeHostDirs(dir / "bbs/cdrom");
  ScopedEnv x("TALY_DRIVE_X", dir / "bbs");
  ScopedEnv y("TALY_DRIVE_Y", dir / "bbs/cdrom");
  ScopedEnv z("TALY_DRIVE_Z", "/");
  ScopedEnv prefix("WINEPREFIX", dir / "no-wine");
  DriveMap map;
  std::string bbs = Lowered(dir / "bbs");
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"z:\\etc\\x.zip", "z:\\etc\\x.zip"},
      {"z:" + bbs + "\\cdrom\\x.zip", "y:\\x.zip"},
      {"x:\\cdrom\\x.zip", "y:\\x.zip"},
      {"x:\\files\\x.zip", "x:\\files\\x.zip"},
      {"x:files\\x.zip", "x:\\files\\x.zip"},
      {"x:", "x:\\"},
      {bbs + "\\x.zip", "x:\\x.zip"},
      {"\\etc\\x.zip", "z:\\etc\\x.zip"},
      // Y: overlaps X: and Z: but holds neither: its names stay on it, in lower case.
      {"y:\\Old\\X.ZIP", "y:\\old\\x.zip"},
      {"Y:old\\x.zip", "y:\\old\\x.zip"},
      {"y:", "y:\\"},
      {"y:\\", "y:\\"},
  };
  for (const Case& c : cases) {
    Placed placed = PlaceIn(map, c.name);
    EXPECT_EQ(placed.place, DrivePlace::OnDrive) << c.name;
    EXPECT_EQ(placed.path, c.expected) << c.name;
  }
  // Every byte, at every place of a word of eight, in a name that stays on Y:.
  for (std::size_t shift = 0; shift < 8; ++shift) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>((b + shift) % 256);
    Placed placed = PlaceIn(map, "y:\\" + bytes);
    EXPECT_EQ(placed.place, DrivePlace::OnDrive) << shift;
    EXPECT_EQ(placed.path, "y:\\" + Lowered(bytes)) << shift;
  }
}

TEST(DriveMap, OnPosixHostsNamesOutsideTheDrivesAreToldApart) {
#ifdef _WIN32
  GTEST_SKIP() << "every drive of the system is a drive of the program";
#endif
  TempDir dir;
  ScopedEnv c("TALY_DRIVE_C", dir / "bbs");
  ScopedEnv e("TALY_DRIVE_E", std::nullopt);
  ScopedEnv prefix("WINEPREFIX", dir / "no-wine");
  DriveMap map;
  Placed outside = PlaceIn(map, "\\srv\\other\\evil.zip");
  EXPECT_EQ(outside.place, DrivePlace::OutsideDrives);
  EXPECT_EQ(outside.path, "it lies outside every mapped drive");
  Placed unmapped = PlaceIn(map, "e:\\files\\x.zip");
  EXPECT_EQ(unmapped.place, DrivePlace::DriveNotMapped);
  EXPECT_EQ(unmapped.path, "drive E: is not mapped (set TALY_DRIVE_E to the directory that stands for it)");
}

}  // namespace
}  // namespace taly::platform
