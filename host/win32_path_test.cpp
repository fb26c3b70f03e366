/*
 * Checks the path functions with tables of literal cases, and needs no such drives or directories
 * to exist. Each loop names the failing case in its message, so one bad row can be told from the
 * others.
 */
#include "host/win32_path.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
  const char* path;
  const char* host;
};

TEST(Win32HostPath, RealDrivesMappedDrivesAndTheCurrentDirectory) {
  // C and E are mapped, while G and X are left out so that they stand for real drives.
  DriveMap drives = parseDriveMap("C=D:\\OLDBBS;E=F:\\CD\\|GAMES");
  // The rows also cover mixed separators, a lower-case drive letter, a kept trailing separator,
  // and blanks dropped from the end of a base name or extension. The empty path gives the current
  // directory itself.
  for (const PathCase& c : {PathCase{"C:\\FILES\\UTIL\\FILES.BBS", "D:\\OLDBBS\\FILES\\UTIL\\FILES.BBS"},
                            PathCase{"C:\\", "D:\\OLDBBS"},
                            PathCase{"E:\\GAMES/DOOM.ZIP", "F:\\CD\\GAMES\\DOOM.ZIP"},
                            PathCase{"g:\\bbs\\data\\", "G:\\bbs\\data\\"},
                            PathCase{"X:/A/B", "X:\\A\\B"},
                            PathCase{"FILES\\README  ", "K:\\RUN\\FILES\\README"},
                            PathCase{"FOO     .ZIP", "K:\\RUN\\FOO.ZIP"},
                            PathCase{"\\TOP\\X", "\\TOP\\X"},
                            PathCase{"", "K:\\RUN"}}) {
    EXPECT_EQ(win32HostPath(drives, c.path, "K:\\RUN"), c.host) << c.path;
  }
}

TEST(Win32HostPath, ParentNameAndJoin) {
  EXPECT_EQ(win32ParentOf("C:\\BBS\\X.ZIP"), "C:\\BBS");
  // A file in the root keeps the separator of its parent, unlike the case before it.
  EXPECT_EQ(win32ParentOf("C:\\X.ZIP"), "C:\\");
  EXPECT_EQ(win32NameOf("C:\\BBS\\X.ZIP"), "X.ZIP");
  EXPECT_EQ(win32Join("C:\\", "X"), "C:\\X");
  EXPECT_EQ(win32Join("C:\\BBS", "X"), "C:\\BBS\\X");
}

TEST(Win32HostPath, InsideADirectoryWithoutRegardToCaseOrSeparator) {
  struct InsideCase {
    const char* path;
    const char* dir;
    bool inside;
  };
  // The near misses matter most here: TempFiles shares its first letters with Temp, "C:\Users\X"
  // is the parent, and "C:FILES" has no separator after the drive.
  for (const InsideCase& c : {InsideCase{"C:\\Users\\X\\Temp\\A.ZIP", "C:\\Users\\X\\Temp\\", true},
                              InsideCase{"c:/users/x/temp/MLDAB12C/F.DIZ", "C:\\Users\\X\\Temp\\", true},
                              InsideCase{"C:\\Users\\X\\Temp", "C:\\Users\\X\\Temp\\", true},
                              InsideCase{"C:\\Users\\X\\TempFiles\\A", "C:\\Users\\X\\Temp\\", false},
                              InsideCase{"C:\\Users\\X", "C:\\Users\\X\\Temp\\", false},
                              InsideCase{"D:\\Users\\X\\Temp\\A", "C:\\Users\\X\\Temp\\", false},
                              InsideCase{"C:\\FILES\\A.ZIP", "C:\\", true},
                              InsideCase{"C:FILES", "C:\\", false},
                              InsideCase{"C:\\A", "", false}}) {
    EXPECT_EQ(win32PathInside(c.path, c.dir), c.inside) << c.path << " in " << c.dir;
  }
}

}  // namespace
