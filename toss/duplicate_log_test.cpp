/*
 * Checks logDuplicate and areaNameOf against real files that TestHost keeps. The fixture sets up
 * one entry with one description line; the log tests compare the resulting file, and the last test
 * feeds areaNameOf whole, cut and odd index files. The log tests write no FAREAS.IDX, so both
 * areas appear as "n/a" in their blocks.
 */
#include "toss/duplicate_log.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "records/area_index_record.h"
#include "testkit/fake_host.h"

namespace fs = std::filesystem;

namespace {

std::string areaIndexBytes(const std::vector<AreaIndexRecord>& records) {
  std::string out;
  for (const AreaIndexRecord& record : records) {
    std::array<std::uint8_t, AreaIndexRecord::kSize> bytes = {};
    encodeAreaIndexRecord(record, bytes);
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return out;
}

class DuplicateLogTest : public ::testing::Test {
 protected:
  DuplicateLogTest() {
    fs::create_directories(testHost.path("DATA"));
    fs::create_directories(testHost.path("LOGS"));
    // The closing slash is needed because the code joins directory and file name without adding
    // one.
    config.dataDir = Text(testHost.path("DATA") + "/");
    config.logDir = Text(testHost.path("LOGS") + "/");
    options.loggingOn = 1;
    options.uploaderName = "MLD 1.10";
    state.entryName = "FOO.ZIP";
    state.descLines[1] = "Foo tool";
    // Counts one past the last line: 2 means that only descLines[1] is in use.
    state.descCount = 2;
  }

  std::string log() const { return testHost.readFile("LOGS/MLDDUPE.LOG"); }

  // Declaration order matters: context is built from the three members above it and state from
  // context. Tests may still change options afterwards, as the code reads them through context.
  TestHost testHost;
  RunOptions options;
  HostConfig config;
  Context context{testHost.host(), options, config};
  TossState state{context};
};

const std::string kBlock =
    ";\r\n"
    "; Duplicate....: FOO.ZIP  encountered on 06/07/1996 @ 14:03:27\r\n"
    "; File uploader: MLD 1.10\r\n"
    "; File in area# 5 (n/a), duplicate in area# 2 (n/a).\r\n"
    ";\r\n"
    "; -<* FILES.BB? RECORD FOR DUPLICATE FILE *>- \r\n"
    "FOO.ZIP       Foo tool\r\n";

TEST_F(DuplicateLogTest, ExistingLogIsAppendedToWithoutAHeader) {
  testHost.writeFile("LOGS/MLDDUPE.LOG", "kept as it was\r\n");
  logDuplicate(state, 2, 5);
  EXPECT_EQ(log(), "kept as it was\r\n" + kBlock);
}

TEST_F(DuplicateLogTest, ReadOnlyLogIsLeftAloneAndTheRunGoesOn) {
  testHost.writeFile("LOGS/MLDDUPE.LOG", "kept");
  fs::permissions(testHost.path("LOGS/MLDDUPE.LOG"), fs::perms(0444));
  // The -1 stands for a callback that returned without ending the run.
  EXPECT_EQ(testHost.runUntilExit([&] { logDuplicate(state, 2, 5); }), -1);
  EXPECT_EQ(log(), "kept");
}

TEST_F(DuplicateLogTest, NothingIsWrittenWithLoggingOff) {
  options.loggingOn = 0;
  logDuplicate(state, 2, 5);
  EXPECT_FALSE(testHost.exists("LOGS/MLDDUPE.LOG"));
}

TEST_F(DuplicateLogTest, EveryDescriptionLineUpToTheLastSlotIsCopied) {
  testHost.writeFile("LOGS/MLDDUPE.LOG", "");
  state.descCount = 51;  // a wrapped pair filled slot 50: there is no slot 51
  for (std::size_t i = 1; i <= kDescSlots; ++i) state.descLines[i] = "line " + std::to_string(i);
  logDuplicate(state, 2, 5);
  std::string text = log();
  EXPECT_NE(text.find("FOO.ZIP       line 1\r\n              line 2\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 23), "              line 50\r\n");
}

TEST_F(DuplicateLogTest, AreaNamesComeFromTheAreaIndexOrAreNotAvailable) {
  // Has to come before the loop, which creates the file.
  EXPECT_EQ(areaNameOf(context, 3), "n/a") << "no FAREAS.IDX";
  std::string records = areaIndexBytes({{"UTIL", 0}, {"GAMES", 3}, {"LATER", 3}});
  struct Case {
    std::string bytes;
    std::uint16_t area;
    const char* expected;
  };
  // An index record takes 11 bytes: a length byte, 8 for the name and 2 for the number, low byte
  // first. Cutting one to 10 therefore leaves no record. A length byte of 0xff still yields just
  // the 8 name characters. That literal is split because A to F would otherwise be read as more
  // hex digits, and the number's bytes need an explicit length because one is zero.
  for (const Case& c : std::vector<Case>{
           {records, 3, "GAMES"},  // the first record of the number decides
           {records, 0, "UTIL"},
           {records, 9, "n/a"},
           {records + "\x04" "MISC", 9, "n/a"},  // a partial record is none
           {areaIndexBytes({{"UTIL", 0}}).substr(0, 10), 0, "n/a"},
           {std::string("\xff") + "ABCDEFGH" + std::string("\x07\x00", 2), 7, "ABCDEFGH"},
           {"", 0, "n/a"}}) {
    testHost.writeFile("DATA/FAREAS.IDX", c.bytes);
    EXPECT_EQ(areaNameOf(context, c.area), c.expected) << c.expected << " for " << c.area;
  }
}

}  // namespace
