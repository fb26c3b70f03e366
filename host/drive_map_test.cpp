/*
 * Checks how a drive list is parsed and how program paths become host paths. The tests build a map
 * from text with parseDriveMap and look at its entries, or pass it on to toHostPath and driveOf;
 * only path text is compared, so none of the directories has to exist.
 */
#include "host/drive_map.h"

#include <gtest/gtest.h>

namespace {

TEST(DriveMapParse, ReadsEntriesLabelsAndIgnoresMalformedOnes) {
  DriveMap map = parseDriveMap(
      "c=/srv/bbs;D=/mnt/cd|GAMESDISK01; E=/e ;;X;1=/one;F=;G=|LBL;H:/h;I=/i|");
  // The index is the letter's distance from A, so 2 is C, here written in lower case.
  ASSERT_TRUE(map.drives[2]);
  EXPECT_EQ(map.drives[2]->hostDir, "/srv/bbs");
  EXPECT_FALSE(map.drives[2]->label);
  ASSERT_TRUE(map.drives[3]);
  EXPECT_EQ(map.drives[3]->hostDir, "/mnt/cd");
  EXPECT_EQ(map.drives[3]->label, "GAMESDISK01");
  ASSERT_TRUE(map.drives[4]);
  EXPECT_EQ(map.drives[4]->hostDir, "/e");
  ASSERT_TRUE(map.drives[8]);
  EXPECT_FALSE(map.drives[8]->label);  // an empty label is no label
  // F has nothing after '=', G has a label but no directory, H has ':' in place of '=', and X is a
  // letter alone; A and B are not in the text.
  for (std::size_t i : {0u, 1u, 5u, 6u, 7u, 23u}) EXPECT_FALSE(map.drives[i]) << i;
}

TEST(DriveMapParse, LaterEntryForALetterWins) {
  DriveMap map = parseDriveMap("C=/first;c=/second");
  ASSERT_TRUE(map.drives[2]);
  EXPECT_EQ(map.drives[2]->hostDir, "/second");
}

struct HostPathCase {
  const char* path;
  const char* expected;  // nullptr: the drive has no entry
};

class DriveMapHostPath : public testing::TestWithParam<HostPathCase> {};

TEST_P(DriveMapHostPath, MapsProgramPathToHostPath) {
  // D ends in a separator to show that none is doubled in the result; R has no leading '/', so its
  // directory is taken from the current one.
  DriveMap map = parseDriveMap("C=/srv/bbs;D=/mnt/cd/;R=rel/dir");
  std::optional<std::string> host = toHostPath(map, GetParam().path, "/home/sysop");
  if (GetParam().expected == nullptr) {
    // The message is evaluated only when the check fails, and then host holds a value to print.
    EXPECT_FALSE(host) << *host;
  } else {
    ASSERT_TRUE(host);
    EXPECT_EQ(*host, GetParam().expected);
  }
}

// "C:FILES.BBS" starts at the drive's root, as no drive has a current directory of its own. ".."
// stays in the result, since the mapping joins text and resolves nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriveMapHostPath,
    testing::Values(HostPathCase{"C:\\DATA\\FAREAS.DAT", "/srv/bbs/DATA/FAREAS.DAT"},
                    HostPathCase{"c:\\data\\", "/srv/bbs/data"},
                    HostPathCase{"C:FILES.BBS", "/srv/bbs/FILES.BBS"},
                    HostPathCase{"C:", "/srv/bbs"},
                    HostPathCase{"C:\\", "/srv/bbs"},
                    HostPathCase{"D:\\UTIL\\\\X.ZIP", "/mnt/cd/UTIL/X.ZIP"},
                    HostPathCase{"C:/mixed\\SEP/x", "/srv/bbs/mixed/SEP/x"},
                    HostPathCase{"R:\\A", "/home/sysop/rel/dir/A"},
                    HostPathCase{"E:\\NOPE.TXT", nullptr},
                    HostPathCase{"FILES.BBS", "/home/sysop/FILES.BBS"},
                    HostPathCase{"SUB\\LIST.TXT", "/home/sysop/SUB/LIST.TXT"},
                    HostPathCase{"", "/home/sysop"},
                    HostPathCase{"\\TEMP\\X", "/TEMP/X"},
                    HostPathCase{"/tmp/", "/tmp"},
                    HostPathCase{"/", "/"},
                    HostPathCase{"..\\up", "/home/sysop/../up"}));

TEST(DriveMapHostPath, RelativePathFromRootDirectory) {
  // The host path is already "/" here, so no second separator is put before the name.
  EXPECT_EQ(toHostPath(DriveMap{}, "A.TXT", "/"), "/A.TXT");
}

TEST(DriveMapDriveOf, FindsTheEntryOfTheLetter) {
  DriveMap map = parseDriveMap("D=/mnt/cd|DISC");
  const DriveEntry* drive = driveOf(map, "d:\\x\\*.*");
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->label, "DISC");
  // C has no entry, "/mnt/cd/x" has no colon in second place, and "D" is too short to name a
  // drive.
  EXPECT_EQ(driveOf(map, "C:\\x"), nullptr);
  EXPECT_EQ(driveOf(map, "/mnt/cd/x"), nullptr);
  EXPECT_EQ(driveOf(map, "D"), nullptr);
}

}  // namespace
