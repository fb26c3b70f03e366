/*
 * Runs classifyDirectoryName over a table of host names, then listUnlistedFiles over files laid
 * out through a test host. The fixture writes one area, UTIL, before each test; a test adds host
 * files, records or an index, and then collects what reaches the sink. Exit codes, error text and
 * list text are compared whole, so the wording, the CR LF ends and the order are all pinned.
 */
#include "view/unlisted_files.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "testkit/fake_host.h"
#include "records/area_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"

namespace {

using Kind = DirectoryName::Kind;

TEST(ClassifyDirectoryName, TellsAListableNameFromAListALongNameAndANonDosName) {
  struct Case {
    const char* hostName;
    Kind kind;
    const char* dosName;
    const char* renameTo;
  };
  // Up to 12 characters can still be too long: index.html has 10, but four after the dot. In
  // caf\xC3\xA9.zp the two bytes of the accented letter each become an underscore. FOO. fails
  // because nothing follows its dot, which the rename drops. FILES.BB0 is an ordinary file, as
  // list numbers run from 1 to 9.
  const Case cases[] = {
      {"FOO.ZIP", Kind::kListable, "FOO.ZIP", ""},
      {"readme", Kind::kListable, "README", ""},
      {"ABCDEFGH.ZIP", Kind::kListable, "ABCDEFGH.ZIP", ""},
      {"a.c", Kind::kListable, "A.C", ""},
      {"(C)~1$.@_!", Kind::kListable, "(C)~1$.@_!", ""},
      {"FILES.BB0", Kind::kListable, "FILES.BB0", ""},
      {"files.bbs", Kind::kList, "FILES.BBS", ""},
      {"Files.Bb9", Kind::kList, "FILES.BB9", ""},
      // The rename the toss's own hint names for such a name.
      {"index.html", Kind::kTooLong, "", "INDEX.HTM"},
      {"my-long-file-name.tar.gz", Kind::kTooLong, "", "MY-LONG-"},
      {"ABCDEFGHI", Kind::kTooLong, "", "ABCDEFGH"},
      {"A.B.C", Kind::kTooLong, "", "A.BC"},
      {"a long name.zip", Kind::kTooLong, "", "ALONGNAM.ZI"},  // as the toss reads its columns
      {"release notes 2024", Kind::kTooLong, "", "RELEASEN"},
      {"A+B.ZIP", Kind::kNotDosName, "", "A_B.ZIP"},
      {"my file.zip", Kind::kNotDosName, "", "MY_FILE.ZIP"},
      {"FOO.", Kind::kNotDosName, "", "FOO"},
      {"caf\xC3\xA9.zp", Kind::kNotDosName, "", "CAF__.ZP"},
      {"x;y=z", Kind::kNotDosName, "", "X_Y_Z"},
  };
  for (const Case& c : cases) {
    DirectoryName name = classifyDirectoryName(c.hostName);
    EXPECT_EQ(name.kind, c.kind) << c.hostName;
    EXPECT_EQ(name.dosName, c.dosName) << c.hostName;
    EXPECT_EQ(name.renameTo, c.renameTo) << c.hostName;
  }
}

class UnlistedFilesTest : public ::testing::Test {
 protected:
  // Both directories end in a slash because file names are joined to them by plain concatenation.
  // The single record has index 0, which messages show as area 1. FILES is not created here, so it
  // exists only once a test writes into it.
  void SetUp() override {
    dataDir = t.path("DATA") + "/";
    AreaRecord area;
    area.areaName = "Utilities";
    area.baseName = "UTIL";
    area.baseDir = dataDir;
    area.fileDir = t.path("FILES") + "/";
    std::array<std::uint8_t, AreaRecord::kSize> bytes = {};
    encodeAreaRecord(area, bytes);
    t.writeFile("DATA/FAREAS.DAT", std::string(bytes.begin(), bytes.end()));
  }

  // Rewrites UTIL.FB with every record added so far. Without a call the file is missing, which
  // counts as an area with no records and not as an error.
  void addRecord(const char* paddedName) {
    FileRecord record;
    record.name = paddedName;
    std::array<std::uint8_t, FileRecord::kSize> bytes = {};
    encodeFileRecord(record, bytes);
    records.append(bytes.begin(), bytes.end());
    t.writeFile("DATA/UTIL.FB", records);
  }

  // Parts are appended and the string is not cleared, so pass an empty one.
  PublishOutcome unlisted(std::string* text) {
    TextSink sink([text](std::string_view part) { text->append(part); });
    return listUnlistedFiles(t.host().files, dataDir, "UTIL", sink);
  }

  TestHost t;
  std::string dataDir;
  std::string records;
};

// A record's name counts in any letter case, padded or not, as the toss compares names.
TEST_F(UnlistedFilesTest, ListsInNameOrderWhatNoRecordNamesInAnyLetterCase) {
  for (const char* name : {"zeta.arj", "OLD.ZIP", "Mixed.Txt", "lower.zip", "BETA", "UNPADDED.ZIP"}) {
    t.writeFile(std::string("FILES/") + name, "x");
  }
  // Both sides are compared in upper case and padded 8.3: lower.zip and the stored LOWER   .zip
  // meet as LOWER   .ZIP.
  addRecord("OLD     .ZIP");
  addRecord("LOWER   .zip");
  addRecord("UNPADDED.ZIP");
  std::string text;
  PublishOutcome out = unlisted(&text);
  EXPECT_EQ(out.exitCode, 0) << out.errors;
  EXPECT_EQ(out.errors, "");
  EXPECT_EQ(text, "BETA\r\nMIXED.TXT\r\nZETA.ARJ\r\n");
}

TEST_F(UnlistedFilesTest, AnAreaWithoutRecordsOrFilesGivesAnEmptyList) {
  // Writing the list also brings the directory into being; the list itself is then left out.
  t.writeFile("FILES/FILES.BBS", "");
  std::string text;
  PublishOutcome out = unlisted(&text);
  EXPECT_EQ(out.exitCode, 0) << out.errors;
  EXPECT_EQ(text, "");
}

TEST_F(UnlistedFilesTest, AMissingFileDirectoryIsOneLineAndExitCodeTwo) {
  std::string text;
  PublishOutcome out = unlisted(&text);
  EXPECT_EQ(out.exitCode, 2);
  EXPECT_EQ(out.errors, "mldview: cannot read the file directory " + t.path("FILES") +
                            "/ of area 1 (no such directory)\n");
  // The directory is checked before anything is written to the sink.
  EXPECT_EQ(text, "");
}

// The toss would take such a file for a duplicate of the other area's and move it away.
TEST_F(UnlistedFilesTest, ANameThatFilesIdxGivesAnotherAreaIsListedWithAWarning) {
  t.writeFile("FILES/BETA.ZIP", "x");
  t.writeFile("FILES/OWN.ZIP", "x");
  std::string index;
  // The nameless record is skipped, index 0 is this area itself, and only index 4 draws a warning,
  // shown as area 5.
  for (const FileIndexRecord& record : {FileIndexRecord{"", 1, 0, {}},
                                        FileIndexRecord{"OWN     .ZIP", 0, 0, {}},
                                        FileIndexRecord{"BETA    .ZIP", 4, 0, {}}}) {
    std::array<std::uint8_t, FileIndexRecord::kSize> bytes = {};
    encodeFileIndexRecord(record, bytes);
    index.append(bytes.begin(), bytes.end());
  }
  t.writeFile("DATA/FILES.IDX", index);
  std::string text;
  PublishOutcome out = unlisted(&text);
  // The warning adds error text but leaves the exit code alone, since the file is still listed.
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(text, "BETA.ZIP\r\nOWN.ZIP\r\n");
  EXPECT_EQ(out.errors, "mldview: " + t.path("FILES") + "/BETA.ZIP: FILES.IDX holds BETA.ZIP "
                        "in area 5: a toss takes it for a duplicate of that area's file\n");
}

#if !defined(_WIN32)
// Two host files of one DOS name: the toss's lookup of the listed upper-case name finds
// that spelling itself, else the first in byte order; the other is named, not lost.
TEST_F(UnlistedFilesTest, OneDosNameInTwoLetterCasesIsListedOnceAndTheOtherNamed) {
  t.writeFile("FILES/foo.zip", "one");
  t.writeFile("FILES/FOO.ZIP", "two");
  // Neither spelling is all upper case, so byte order decides: B (0x42) comes before b (0x62).
  t.writeFile("FILES/Bar.txt", "three");
  t.writeFile("FILES/bar.TXT", "four");
  std::string text;
  PublishOutcome out = unlisted(&text);
  // A file passed over raises the code to 1, yet the list is still written.
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_EQ(text, "BAR.TXT\r\nFOO.ZIP\r\n");
  const std::string dir = t.path("FILES") + "/";
  EXPECT_EQ(out.errors,
            "mldview: " + dir + "bar.TXT: the same DOS name as Bar.txt, which a list entry "
            "BAR.TXT takes: rename it to another 8.3 name; not listed\n"
            "mldview: " + dir + "foo.zip: the same DOS name as FOO.ZIP, which a list entry "
            "FOO.ZIP takes: rename it to another 8.3 name; not listed\n");
}
#endif

}  // namespace
