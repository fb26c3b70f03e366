// The sample installation of the README, tossed as the README's first command does.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/installation_fixture.h"

namespace {


using SampleInstallation = InstallationTest;

TEST_F(SampleInstallation, TossWritesEveryEntryAndMovesTheDuplicate) {
  build(sampleDescription());
  ChildRunResult result = run({"-T"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  std::vector<std::string> shown = rows(result);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2], "Number of FILES.BBS records...: 8");
  EXPECT_EQ(shown.back(), "Number of file records written: 7");
  const std::string usingDiz(17, ' ');
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      usingDiz + "Using archive FILE_ID.DIZ contents as description"),
            shown.end());

  std::vector<FileRecord> util = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(util.size(), 5u);
  EXPECT_EQ(util[0].name, "PKZIP204.EXE");
  EXPECT_EQ(util[2].name, "MISSING .ZIP");
  EXPECT_EQ(util[2].flags, 56);
  EXPECT_EQ(util[3].description, "QEdit Advanced 3.0 - the fast text editor");
#if defined(_WIN32)
  // No reader of ARJ here and no ARJ.EXE in PATH: the list's text stays, and a hint says
  // what to install.
  EXPECT_EQ(util[4].description, "A file viewer");
#else
  EXPECT_EQ(util[4].description, "LIST 9.0 - Vernon Buerg's file browser");
#endif
  EXPECT_EQ(result.standardError, sampleTossHints());
  EXPECT_TRUE(std::filesystem::is_empty(path("TEMP")));
  // GAMES's second list ends its lines in LF alone; its dated entry is bfc.zip.
  std::vector<FileRecord> games = fileRecords("DATA/GAMES.FB");
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[1].name, "BFC     .ZIP");
  EXPECT_EQ(games[1].description, "12/15/2010 07:57 PM  Bouncing Fish Chase");
  EXPECT_EQ(games[2].name, "CHESS   .EXE");
  EXPECT_EQ(games[2].description, "Chess in colour");
  EXPECT_FALSE(exists("FILES/GAMES/FILES.BB1"));
  EXPECT_TRUE(exists("DUPES/ARJ241.EXE"));
  EXPECT_FALSE(exists("FILES/GAMES/ARJ241.EXE"));
  EXPECT_FALSE(exists("FILES/UTIL/FILES.BBS"));
  EXPECT_EQ(readFile("DATA/SHORTMSG.DAT").size(), 165u);
}

}  // namespace
