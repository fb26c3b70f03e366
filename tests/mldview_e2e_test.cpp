// The viewer on tossed installations: mldview check finds nothing wrong with what a toss
// leaves, its listing holds every listed entry once, and each kind of damage is named.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/file_index_record.h"
#include "records/file_record.h"
#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {


class ViewerTest : public InstallationTest {
 protected:
  ChildRunResult view(const std::vector<std::string>& arguments) {
    ChildRunRequest request;
    request.program = MLDVIEW_BINARY;
    request.arguments = arguments;
    request.workingDirectory = root().string();
    request.environment["QUORVANE"] = tree().quorvane;
    request.environment["MLDDRIVES"] = tree().mlddrives;
    ChildRunResult result = runChild(request);
    EXPECT_TRUE(result.started);
    return result;
  }

  // Overwrites bytes of a file below the root at an offset.
  void patch(const std::string& relative, std::size_t offset, const std::string& bytes) {
    std::fstream file(path(relative), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

std::string le32(std::int32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
  return out;
}

TEST_F(ViewerTest, TossedSampleChecksCleanAndListsEveryEntryOnce) {
  build(sampleDescription());
  ChildRunResult toss = run({"-T"});
  ASSERT_EQ(toss.exitCode, 0) << toss.standardError;

  ChildRunResult check = view({"check"});
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput;
  EXPECT_EQ(check.standardOutput, "mldview check: no problems found\n");

  // UTIL's list names five files, each a record once (MISSING.ZIP an offline one); GAMES
  // lists DOOM.ZIP and a duplicate of UTIL's ARJ241.EXE, which was moved, not written, and
  // in a second list with LF line ends bfc.zip and chess.exe.
  ChildRunResult util = view({"list", "util"});
  ChildRunResult games = view({"list", "2"});
  EXPECT_EQ(util.exitCode, 0);
  auto count = [](const std::string& text, const std::string& name) {
    std::size_t n = 0;
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) ++n;
    return n;
  };
  for (const char* name : {"PKZIP204.EXE", "ARJ241  .EXE", "MISSING .ZIP", "QEDIT   .ZIP", "LIST    .ARJ"}) {
    EXPECT_EQ(count(util.standardOutput, name), 1u) << name;
  }
  EXPECT_NE(util.standardOutput.find("MISSING .ZIP          0"), std::string::npos);
  EXPECT_NE(util.standardOutput.find("offline"), std::string::npos);
  for (const char* name : {"DOOM    .ZIP", "BFC     .ZIP", "CHESS   .EXE"}) {
    EXPECT_EQ(count(games.standardOutput, name), 1u) << name;
  }
  EXPECT_EQ(count(games.standardOutput, "ARJ241"), 0u);
  EXPECT_NE(util.standardOutput.find("QEdit Advanced 3.0 - the fast text editor"), std::string::npos);
  EXPECT_NE(util.standardOutput.find(" multiple windows and column blocks."), std::string::npos);

  ChildRunResult index = view({"index"});
  EXPECT_EQ(count(index.standardOutput, "DOOM    .ZIP     1 GAMES"), 1u) << index.standardOutput;
  ChildRunResult areas = view({"areas"});
  EXPECT_NE(areas.standardOutput.find("Utilities and Tools"), std::string::npos);
}

TEST_F(ViewerTest, CheckNamesEveryKindOfDamage) {
  build(sampleDescription());
  ASSERT_EQ(run({}).exitCode, 0);
  // A chain past the end: PKZIP204.EXE (record 0) points at .FBE record 99 (extDescIndex
  // lies at offset 59, after the name and the description).
  patch("DATA/UTIL.FB", 59, le32(99));
  // A shared chain: LIST.ARJ (record 4) takes QEDIT.ZIP's chain (.FBE record 1).
  patch("DATA/UTIL.FB", 4 * FileRecord::kSize + 59, le32(1));
  // An index name with no record.
  FileIndexRecord ghost;
  ghost.name = "GHOST   .ZIP";
  ghost.areaIndex = 0;
  std::array<std::uint8_t, FileIndexRecord::kSize> bytes = {};
  encodeFileIndexRecord(ghost, bytes);
  std::ofstream(path("DATA/FILES.IDX"), std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A cut record: GAMES.FB keeps only a part of its first record.
  fs::resize_file(path("DATA/GAMES.FB"), FileRecord::kSize - 10);

  ChildRunResult check = view({"check"});
  EXPECT_EQ(check.exitCode, 1);
  const std::string& text = check.standardOutput;
  EXPECT_NE(text.find("UTIL.FB record 0: its chain reaches record 99, outside UTIL.FBE (2 records)"),
            std::string::npos) << text;
  EXPECT_NE(text.find("UTIL.FBE record 1: in the chains of UTIL.FB records 3 and 4"),
            std::string::npos) << text;
  EXPECT_NE(text.find("FILES.IDX record 9: GHOST   .ZIP is not in UTIL.FB"), std::string::npos) << text;
  EXPECT_NE(text.find("GAMES.FB: 135 bytes, not a whole number of 145-byte records"),
            std::string::npos) << text;
  // The cut record is no record, nor are the two after it: their names in FILES.IDX have
  // none now.
  for (const char* name : {"DOOM    .ZIP", "BFC     .ZIP", "CHESS   .EXE"}) {
    EXPECT_NE(text.find(std::string(name) + " is not in GAMES.FB"), std::string::npos) << text;
  }
  EXPECT_NE(text.find("mldview check: 7 problems"), std::string::npos) << text;
}

TEST_F(ViewerTest, AMissingInstallationIsOneClearLine) {
  build(sampleDescription());
  ChildRunResult result = view({"--data", path("NOWHERE").string(), "check"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.standardError.rfind("mldview: cannot read FAREAS.DAT", 0), 0u) << result.standardError;
  EXPECT_EQ(view({"frobnicate"}).exitCode, 2);
}

}  // namespace
