/*
 * Runs findSameFiles over a small file base on disk and checks its exit code, errors and text. The
 * fixture writes FAREAS.DAT for two areas; addFile then puts a record in an area's .FB and,
 * separately, the bytes in its file directory, so a test can have one without the other. No
 * FAREAS.IDX is written and no upload date is set, which is why the expected rows show "n/a" and
 * "-".
 */
#include "view/same_files.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/fake_host.h"
#include "records/area_record.h"
#include "records/file_record.h"

namespace {

// Two areas, A and B, each with its own file directory.
class SameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = t.path("DATA") + "/";
    std::string areas;
    // The order sets the area numbers in the report: A is 1 and B is 2.
    for (const char* name : {"A", "B"}) {
      AreaRecord area;
      area.areaName = name;
      area.baseName = name;
      area.baseDir = dataDir;
      area.fileDir = t.path(std::string("FILES/") + name) + "/";
      std::array<std::uint8_t, AreaRecord::kSize> bytes = {};
      encodeAreaRecord(area, bytes);
      areas.append(bytes.begin(), bytes.end());
    }
    t.writeFile("DATA/FAREAS.DAT", areas);
  }

  // A record in the area's .FB, and its file with the bytes (none: no file).
  void addFile(const std::string& area, const char* paddedName, const char* hostName,
               const char* bytes, bool offline = false) {
    FileRecord record;
    record.name = paddedName;
    record.flags = offline ? FileFlag::kOffline : 0;
    std::array<std::uint8_t, FileRecord::kSize> encoded = {};
    encodeFileRecord(record, encoded);
    // The .FB is written afresh from all records so far, so each call adds one after those before
    // it.
    fb[area].append(encoded.begin(), encoded.end());
    t.writeFile("DATA/" + area + ".FB", fb[area]);
    if (bytes != nullptr) t.writeFile("FILES/" + area + "/" + hostName, bytes);
  }

  ViewOutput same(std::string_view area = {}, SameFilesOptions options = {}) {
    return findSameFiles(t.host().files, dataDir, area, options);
  }

  TestHost t;
  std::string dataDir;
  std::map<std::string, std::string> fb;
};

TEST_F(SameFilesTest, EqualBytesUnderOtherNamesAreOneGroupEqualSizesAloneAreNone) {
  addFile("A", "ONE     .ZIP", "ONE.ZIP", "0123456789abcdefghij");
  // 20 bytes like the others, so it is read, and only its digest keeps it out of the group.
  addFile("A", "SIZE    .ZIP", "SIZE.ZIP", "same size, other one");
  // The name on disk is in lower case: the record's TWO.ZIP must still find it, and the report
  // prints the record's form.
  addFile("B", "TWO     .ZIP", "two.zip", "0123456789abcdefghij");
  addFile("B", "THREE   .ZIP", "THREE.ZIP", "0123456789abcdefghij");
  addFile("B", "GONE    .ZIP", "GONE.ZIP", nullptr);
  addFile("B", "OFF     .ZIP", "OFF.ZIP", "0123456789abcdefghij", true);
  addFile("A", "EMPTY   .TXT", "EMPTY.TXT", "");
  addFile("B", "EMPTY2  .TXT", "EMPTY2.TXT", "");
  // A buffer smaller than the files: each is streamed through it.
  SameFilesOptions options;
  options.bufferBytes = 7;
  ViewOutput out = same({}, options);
  EXPECT_EQ(out.exitCode, 0) << out.errors;
  EXPECT_EQ(out.errors, "");
  EXPECT_EQ(out.text,
            "Same contents, 20 bytes:\n"
            "      1 n/a      ONE.ZIP              20  up -\n"
            "      2 n/a      TWO.ZIP              20  up -\n"
            "      2 n/a      THREE.ZIP            20  up -\n"
            "\n"
            "1 group of files with the same contents: 2 extra copies taking 40 bytes (passed "
            "over: 1 offline record, 1 missing file)\n");

  ViewOutput onlyB = same("b");
  EXPECT_EQ(onlyB.exitCode, 0) << onlyB.errors;
  EXPECT_EQ(onlyB.text.substr(0, onlyB.text.find('\n')), "Same contents, 20 bytes:");
  EXPECT_EQ(onlyB.text.find("ONE.ZIP"), std::string::npos);
}

TEST_F(SameFilesTest, NothingAlikeIsOneLine) {
  // Three bytes each, so the sizes match and the digests have to tell them apart.
  addFile("A", "ONE     .ZIP", "ONE.ZIP", "abc");
  addFile("B", "TWO     .ZIP", "TWO.ZIP", "abd");
  ViewOutput out = same();
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.text, "mldview samefiles: no two files with the same contents\n");
}

// One file that two records name is stored once: it is no copy.
TEST_F(SameFilesTest, OneFileThatTwoRecordsNameIsNoCopy) {
  addFile("A", "ONE     .ZIP", "ONE.ZIP", "abc");
  addFile("A", "ONE     .ZIP", "ONE.ZIP", "abc");
  std::error_code error;
  std::filesystem::create_hard_link(t.path("FILES/A/ONE.ZIP"), t.path("FILES/B/LINK.ZIP"), error);
  // The link already supplies the file, so only the record is added; where no link could be made,
  // this case is left out.
  if (!error) addFile("B", "LINK    .ZIP", "LINK.ZIP", nullptr);
  ViewOutput out = same();
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.text, "mldview samefiles: no two files with the same contents\n");
}

TEST_F(SameFilesTest, AProgressLineComesOnlyOnceReadingTakesAWhileAndIsClearedAtTheEnd) {
  addFile("A", "ONE     .ZIP", "ONE.ZIP", "0123456789");
  addFile("B", "TWO     .ZIP", "TWO.ZIP", "0123456789");
  // Each look at the clock moves it on by stepMs. With 1, the six reads stay far below 3000 ms and
  // nothing is shown.
  for (std::int64_t stepMs : {1, 2000}) {
    std::int64_t now = 0;
    std::vector<std::string> shown;
    SameFilesOptions options;
    options.bufferBytes = 4;
    options.nowMs = [&] { return now += stepMs; };
    options.showProgress = [&](std::string_view line) { shown.emplace_back(line); };
    ViewOutput out = same({}, options);
    EXPECT_EQ(out.exitCode, 0) << out.errors;
    if (stepMs == 1) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_GE(shown.size(), 2u);
    // The start is taken at 2000. The first read is timed at 4000, 2000 ms in and too early; the
    // second at 6000, 4000 ms in, with 8 of 20 bytes read: 40%.
    EXPECT_EQ(shown.front(), "samefiles: reading file 1 of 2 (40% of the bytes)");
    EXPECT_EQ(shown.back(), "");
  }
}

TEST_F(SameFilesTest, AnUnreadableRecordFileEndsItWithExitCodeTwo) {
  addFile("A", "ONE     .ZIP", "ONE.ZIP", "abc");
  // A directory stands where the record file should be. Area A is read before it, yet no text
  // comes out.
  std::filesystem::create_directories(t.path("DATA/B.FB"));
  ViewOutput out = same();
  EXPECT_EQ(out.exitCode, 2);
  EXPECT_EQ(out.errors, "mldview: cannot read B.FB (a directory, not a file)\n");
  EXPECT_EQ(out.text, "");
}

}  // namespace
