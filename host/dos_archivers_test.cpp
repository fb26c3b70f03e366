/*
 * Checks which extraction way a command line selects, which member names count as a description,
 * and what an extraction leaves in its output directory. The extraction tests build an archive,
 * create OUT, run extractDescriptions and compare the result with the files left. Each has its own
 * TestHost, whose recording spawner shows which outside programs were asked for. Where a test runs
 * several extractions, they share OUT and that record, so their order matters.
 */
#include "host/dos_archivers.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "testkit/fake_host.h"
#include "testkit/raw_archives.h"

namespace {

// Leading blanks, a directory and an .EXE or .COM suffix do not count, but the rest must match
// whole: PKUNZIPX is no PKUNZIP. An archiver named further along is ignored, so the sh line that
// calls arj gives kNone.
TEST(DosArchiverNames, FirstWordInAnyCaseWithOrWithoutDirectoryAndSuffix) {
  const std::pair<std::string, DosArchiver> cases[] = {
      {"PKUNZIP -o", DosArchiver::kLibrary},
      {"PKUNZIP.EXE -o -e", DosArchiver::kLibrary},
      {"C:\\UTIL\\pkunzip.exe -o", DosArchiver::kLibrary},
      {"  lha e", DosArchiver::kLibrary},
      {"LHARC.COM e", DosArchiver::kLibrary},
      {"RAR e", DosArchiver::kLibrary},
      {"/usr/local/bin/UNRAR e", DosArchiver::kLibrary},
      {"7Z e", DosArchiver::kLibrary},
      {"C:\\BIN\\7za.exe x", DosArchiver::kLibrary},
      {"7zr", DosArchiver::kLibrary},
      {"ARJ e -y", DosArchiver::kArj},
      {"arj", DosArchiver::kArj},
      {"PKXARC", DosArchiver::kArc},
      {"PAK e", DosArchiver::kArc},
      {"ZOO e", DosArchiver::kZoo},
      {"unzip -o", DosArchiver::kNone},  // a Linux program: the command processor runs it
      {"sh -c 'arj e \"$1\"' x", DosArchiver::kNone},
      {"PKUNZIPX", DosArchiver::kNone},
      {"", DosArchiver::kNone},
  };
  for (const auto& [part, archiver] : cases) EXPECT_EQ(dosArchiverOf(part), archiver) << part;
}

// An empty result means the member is not wanted. A leading ./ still counts as top level, while a
// directory part with either slash, a trailing slash or a further suffix such as .BAK rules the
// name out.
TEST(DescriptionMemberNames, TopLevelInAnyLetterCaseAndNothingInADirectory) {
  const std::pair<std::string, std::string> cases[] = {
      {"FILE_ID.DIZ", "FILE_ID.DIZ"}, {"file_id.diz", "FILE_ID.DIZ"},
      {"File_Id.Diz", "FILE_ID.DIZ"}, {"./Desc.Sdi", "DESC.SDI"},
      {"DESC.SDI", "DESC.SDI"},       {"SUB/FILE_ID.DIZ", ""},
      {"sub\\desc.sdi", ""},        {"FILE_ID.DIZ/", ""},
      {"FILE_ID.DIZ.BAK", ""},        {"", ""},
  };
  for (const auto& [member, wanted] : cases) {
    EXPECT_EQ(wantedDescriptionName(member), wanted) << member;
  }
}

struct Member {
  std::string name = {};
  unsigned type = AE_IFREG;
  std::string bytes = {};   // a file's contents, a link's target
};

// Writes a ZIP of the members with libarchive, as an uploader's tool might make one.
void writeZip(const std::string& path, const std::vector<Member>& members) {
  archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  // ASSERT_EQ leaves the function with a bare return, so this helper has to stay void; the calling
  // test carries on after such a failure.
  ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK);
  for (const Member& member : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.c_str());
    archive_entry_set_filetype(entry, member.type);
    archive_entry_set_perm(entry, member.type == AE_IFDIR ? 0755 : 0644);
    // A link's target goes into the entry itself and its size is 0, since no data call follows the
    // header for it.
    if (member.type == AE_IFLNK) {
      archive_entry_set_symlink(entry, member.bytes.c_str());
      archive_entry_set_size(entry, 0);
    } else {
      archive_entry_set_size(entry, static_cast<la_int64_t>(member.bytes.size()));
    }
    ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK);
    if (member.type == AE_IFREG) {
      archive_write_data(writer, member.bytes.data(), member.bytes.size());
    }
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
}

TEST(LibraryExtraction, WritesTheFirstRegularTopLevelMemberOfEachNameCutAtTheCapAndNothingElse) {
  TestHost testHost;
  const std::string secret = testHost.writeFile("SECRET", "secret");
  const std::string archive = testHost.path("X.ZIP");
  writeZip(archive, {
                        {"FILE_ID.DIZ/", AE_IFDIR},
                        {"FILE_ID.DIZ/INNER.TXT", AE_IFREG, "inside a directory"},
                        {"DESC.SDI", AE_IFLNK, secret},
                        {"a/file_id.diz", AE_IFREG, std::string(200 * 1024, 'a')},
                        {"b/FILE_ID.DIZ", AE_IFREG, std::string(200 * 1024, 'b')},
                        {"README.TXT", AE_IFREG, "not wanted"},
                        {"desc.sdi", AE_IFREG, std::string(100 * 1024, 'd')},
                        {"File_Id.Diz", AE_IFREG, std::string(200 * 1024, 'c')},
                        {"fILE_iD.dIZ", AE_IFREG, "a second one of the name"},
                    });
  std::filesystem::create_directory(testHost.path("OUT"));
  ChildLimits limits;
  // 65536 bytes is below both wanted members, 200 KiB and 100 KiB, so each output must be cut to
  // exactly this size, and the status must still be 0.
  limits.fileSizeLimitBytes = 64 * 1024;
  SpawnResult result = extractDescriptions(testHost.spawner, DosArchiver::kLibrary, archive,
                                           testHost.path("OUT"), limits)
                           .spawn;
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(testHost.spawner.calls.empty());  // nothing needed a Debian program

  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(testHost.path("OUT"))) {
    names.insert(entry.path().filename().string());
    // is_regular_file follows links, so a link to a regular file would pass it; is_symlink is what
    // catches one.
    EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink()) << entry.path();
  }
  EXPECT_EQ(names, (std::set<std::string>{"FILE_ID.DIZ", "DESC.SDI"}));
  // Members in a directory of the archive are not taken, as a DOS archiver would not.
  EXPECT_EQ(testHost.readFile("OUT/FILE_ID.DIZ"), std::string(64 * 1024, 'c'));
  EXPECT_EQ(testHost.readFile("OUT/DESC.SDI"), std::string(64 * 1024, 'd'));
  // The DESC.SDI link pointed at this file; writing the later desc.sdi through it would have
  // replaced the text.
  EXPECT_EQ(testHost.readFile("SECRET"), "secret");
}

// ZEROS.BIN is not wanted, yet its 3 MiB count: with a 1 MiB bound the run stops before
// FILE_ID.DIZ is written.
TEST(LibraryExtraction, EndsPastTheDecompressedBoundCountingTheMembersItPassesOver) {
  TestHost testHost;
  const std::string archive = testHost.path("BOMB.ZIP");
  writeZip(archive, {
                        {"ZEROS.BIN", AE_IFREG, std::string(3 * 1024 * 1024, '\0')},
                        {"FILE_ID.DIZ", AE_IFREG, "behind the zeros"},
                    });
  std::filesystem::create_directory(testHost.path("OUT"));
  ChildLimits limits;
  limits.decompressedLimitBytes = 1024 * 1024;
  DescriptionExtraction result = extractDescriptions(testHost.spawner, DosArchiver::kLibrary,
                                                     archive, testHost.path("OUT"), limits);
  EXPECT_EQ(result.spawn.stoppedBy, ChildStop::kDecompressedLimit);
  EXPECT_TRUE(std::filesystem::is_empty(testHost.path("OUT")));

  // Now the 3 MiB of zeros and the 16 bytes behind them fit under 4 MiB, so the same archive gives
  // its description.
  limits.decompressedLimitBytes = 4 * 1024 * 1024;
  result = extractDescriptions(testHost.spawner, DosArchiver::kLibrary, archive,
                               testHost.path("OUT"), limits);
  EXPECT_EQ(result.spawn.stoppedBy, ChildStop::kNone);
  EXPECT_EQ(testHost.readFile("OUT/FILE_ID.DIZ"), "behind the zeros");
}

// Three runs share OUT: a ZIP member that nothing can read, the same for a RAR, then the ZIP again
// with a program that does write the member. The first two must leave OUT empty for the next.
TEST(LibraryExtraction, AMemberItCannotReadGoesToTheFormatsProgramUnderItsStoredNameAndNothingOfItStays) {
  TestHost testHost;
  const std::string archive = testHost.writeFile(
      "OLD.ZIP", rawArchive(RawFormat::kZip, {}, {{"File_Id.Diz", "shrunk\r\n", 1}}));
  std::filesystem::create_directory(testHost.path("OUT"));
  // The recorded unzip writes nothing: no extractor could read the member.
  DescriptionExtraction result = extractDescriptions(testHost.spawner, DosArchiver::kLibrary,
                                                     archive, testHost.path("OUT"), ChildLimits{});
  ASSERT_EQ(testHost.spawner.calls.size(), 1u);
  EXPECT_EQ(testHost.spawner.calls[0].program, "unzip");
  // unzip gets the member's stored spelling, not FILE_ID.DIZ, because on a POSIX host it matches
  // names by letter case.
  EXPECT_EQ(testHost.spawner.calls[0].arguments,
            (std::vector<std::string>{"-qq", "-n", "-P", "mld", archive, "File_Id.Diz", "-d",
                                      testHost.path("OUT")}));
  EXPECT_NE(result.spawn.exitStatus, 0);
  // rfind from position 0 can match only at the start, so this is a prefix test that leaves the
  // rest of the reason free.
  EXPECT_EQ(result.unreadable.rfind("File_Id.Diz (Unsupported ZIP compression method", 0), 0u)
      << result.unreadable;
  EXPECT_TRUE(std::filesystem::is_empty(testHost.path("OUT")));

  // The record grows from run to run; without clearing it, the count of 1 below would include the
  // unzip call.
  testHost.spawner.calls.clear();
  const std::string rar = testHost.writeFile(
      "OLD.RAR", rawArchive(RawFormat::kRar, {}, {{"desc.sdi", "packed?\r\n", 3}}));
  result = extractDescriptions(testHost.spawner, DosArchiver::kLibrary, rar,
                               testHost.path("OUT"), ChildLimits{});
  // A RAR's member goes to unar, by its index in lsar's listing; a listing that does not
  // show it leaves the member unread.
  ASSERT_EQ(testHost.spawner.calls.size(), 1u);
  EXPECT_EQ(testHost.spawner.calls[0].program, "lsar");
  EXPECT_EQ(testHost.spawner.calls[0].arguments, (std::vector<std::string>{"-nr", rar}));
  EXPECT_EQ(result.unreadable.rfind("desc.sdi (", 0), 0u) << result.unreadable;
  EXPECT_TRUE(std::filesystem::is_empty(testHost.path("OUT")));

  // One that writes the member: it becomes FILE_ID.DIZ.
  testHost.spawner.onRun = [&testHost](const RecordingSpawner::Call&) {
    // Plays the program's part by writing the member under its stored name, which the extraction
    // then has to turn into FILE_ID.DIZ.
    testHost.writeFile("OUT/File_Id.Diz", "shrunk\r\n");
  };
  result = extractDescriptions(testHost.spawner, DosArchiver::kLibrary, archive,
                               testHost.path("OUT"), ChildLimits{});
  EXPECT_EQ(result.spawn.exitStatus, 0);
  EXPECT_EQ(result.unreadable, "");
  EXPECT_EQ(testHost.readFile("OUT/FILE_ID.DIZ"), "shrunk\r\n");
}

}  // namespace
