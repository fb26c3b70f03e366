/*
 * Runs writeLastRunNote on a data directory on disk and compares all of SHORTMSG.DAT afterwards.
 * Each NoteCase sets the starting file, its access and the option, and every case expects success,
 * even where nothing is written.
 */
#include "console/last_run_note.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "testkit/fake_host.h"

namespace {

// The record the fake clock's moment (06/07/1996 14:03:27) gives: recipient 1, the
// 53-character note, zeros after it.
std::string noteRecord() {
  std::string text = "MELDITOR.EXE last executed on 06/07/1996 @ 14:03:27  ";
  // The size is given because the literal holds zero bytes, where a plain conversion would stop.
  std::string out("\x01\x00\x00\x00", 4);
  out += static_cast<char>(text.size());
  out += text;
  // A record is 165 bytes: 4 for the recipient, low byte first, 1 for the length and 160 for the
  // text.
  out.append(165 - out.size(), '\0');
  return out;
}

struct NoteCase {
  const char* name = "";
  std::optional<std::string> existing = {};  // nullopt: no SHORTMSG.DAT
  bool readOnly = false;
  std::uint8_t writeShortMsg = 1;
  std::optional<std::string> expected = {};  // nullopt: still no SHORTMSG.DAT
};

class LastRunNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(LastRunNote, FollowsTheLastWholeRecordOfAnExistingFile) {
  const NoteCase& c = GetParam();
  TestHost testHost;
  std::filesystem::create_directories(testHost.path("data"));
  std::string path = testHost.path("data/SHORTMSG.DAT");
  if (c.existing) testHost.writeFile("data/SHORTMSG.DAT", *c.existing);
  // The file must be written before its write permission is taken away.
  if (c.readOnly) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  }
  RunOptions options;
  options.writeShortMsg = c.writeShortMsg;
  HostConfig config;
  // The file name is joined straight onto dataDir, so the closing slash is needed.
  config.dataDir = testHost.path("data") + "/";

  Context context{testHost.host(), options, config, EnvironmentKind::kPlainDos};
  EXPECT_EQ(writeLastRunNote(context, 1).code, DosError::kNone);

  if (c.expected) {
    EXPECT_EQ(testHost.readFile("data/SHORTMSG.DAT"), *c.expected);
  } else {
    EXPECT_FALSE(testHost.exists("data/SHORTMSG.DAT"));
  }
}

// A filler other than zero shows up any old byte that gets overwritten.
const std::string kOld(165, '\x55');

// In the partial case 265 / 165 gives 1 whole record, so the note starts at offset 165 and covers
// the 100 odd bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastRunNote,
    ::testing::Values(
        NoteCase{"EmptyFileGetsOneRecord", "", false, 1, noteRecord()},
        NoteCase{"TwoRecordsGetTheNoteAsThird", kOld + kOld, false, 1, kOld + kOld + noteRecord()},
        // The length divided by 165: a partial record at the end is written over.
        NoteCase{"PartialTrailingRecordIsReplaced", kOld + std::string(100, '\x7f'), false, 1,
                 kOld + noteRecord()},
        NoteCase{"NoFileIsNeverCreated", std::nullopt, false, 1, std::nullopt},
        NoteCase{"ReadOnlyFileCountsAsMissing", kOld, true, 1, kOld},
        NoteCase{"OptionHLeavesTheFileAlone", kOld, false, 0, kOld}),
    [](const ::testing::TestParamInfo<NoteCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

}  // namespace
