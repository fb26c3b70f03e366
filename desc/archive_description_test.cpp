/*
 * Drives the archive description step from table lookup to stored lines, with a spawner on the
 * test host standing in for the archiver. Each test sets what the archiver "extracts", runs the
 * step for one entry, then checks the command tail, the screen rows, the log, the description
 * lines and what is left on disk. The run state is kept across calls, so tests that take several
 * entries also check that the table and the extraction directory are shared. Tests that need
 * failing or counted file operations wrap the host's file system and build their own context
 * around it.
 */
#include "desc/archive_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"

namespace fs = std::filesystem;

namespace {

// The archive step for X.ZIP where the test expects no failed file operation.
void takeOrEnd(const Context& context, DescriptionRun& run, const std::string& fileDir,
               DescLines& lines, std::uint8_t& descCount) {
  // Takes the context as a parameter, so it also serves tests whose file system is wrapped, which
  // the fixture's take() cannot do.
  EXPECT_EQ(takeArchiveDescription(context, run, fileDir, "X.ZIP", lines, descCount).code,
            DosError::kNone);
}

// Rows about a known archive start with this indent; the row for an unknown archive type does not
// have it.
const std::string kIndent(17, ' ');

// One encoded table record as file bytes. Results can be joined with + to make an ARCHIVE.DAT of
// several records, in the order the lookup meets them.
std::string archiverBytes(std::uint8_t active, const std::string& extension,
                          const std::string& command) {
  ArchiverRecord record;
  record.active = active;
  record.extension = extension;
  record.commandText = command;
  std::array<std::uint8_t, ArchiverRecord::kSize> bytes = {};
  encodeArchiverRecord(record, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// The last quoted word of a command tail: the extraction directory.
std::string lastQuotedWord(const std::string& tail) {
  // Searches from the back, so earlier quoted words do not matter: a tail ending in "'a.zip'
  // DESC.SDI 'dir'> nul" gives dir. The tail must hold at least two quotes.
  std::size_t end = tail.rfind('\'');
  std::size_t start = tail.rfind('\'', end - 1);
  return tail.substr(start + 1, end - start - 1);
}

// Fixture with a ZIP archiver in the table, an archive X.ZIP and a five-line list description. The
// tests change its options, table and extracted files before calling take().
class ArchiveDescriptionTest : public ::testing::Test {
 protected:
  ArchiveDescriptionTest() {
    options.tempDir = Text(testHost.path("TEMP") + "/");
    options.loggingOn = 1;
    config.dataDir = Text(testHost.path("DATA") + "/");
    config.logDir = Text(testHost.path("LOGS") + "/");
    fs::create_directories(testHost.path("TEMP"));
    fs::create_directories(testHost.path("LOGS"));
    // Ends in a slash because the step joins it directly with the entry name.
    fileDir = testHost.path("FILES") + "/";
    // The command is what stands before the '~': "unzip -o~x" runs as "unzip -o", and the x must
    // not show up in the tail.
    testHost.writeFile("DATA/ARCHIVE.DAT", archiverBytes(1, "ZIP", "unzip -o~x"));
    testHost.writeFile("FILES/X.ZIP", "archive");
    // Five old lines with a count of 6, one more than the lines stored. A shorter new description
    // then shows whether the slots it does not use are emptied.
    lines[1] = "List line one";
    lines[2] = "list two";
    lines[3] = "list three";
    lines[4] = "list four";
    lines[5] = "list five";
    descCount = 6;
    // The archiver extracts what the test puts in `extracted`.
    testHost.spawner.onRun = [this](const RecordingSpawner::Call& call) {
      std::string dir = lastQuotedWord(call.tail);
      extractionDirs.push_back(dir);
      // Read at each run, so a test may change the extracted files between two calls. The
      // directory must exist before the spawn, since opening a stream creates a file but no
      // directory.
      for (const auto& [name, bytes] : extracted) {
        std::ofstream(fs::path(dir) / name, std::ios::binary) << bytes;
      }
    };
  }

  void take(const std::string& entry = "X.ZIP") {
    EXPECT_EQ(takeArchiveDescription(context, run, fileDir, entry, lines, descCount).code,
              DosError::kNone);
  }
  // Drops one empty row at the end, the one begun by the last line end, so that back() is the last
  // row with text.
  std::vector<std::string> rows() const {
    std::vector<std::string> shown = testHost.screen.lines();
    if (!shown.empty() && shown.back().empty()) shown.pop_back();
    return shown;
  }
  std::string log() const { return testHost.readFile("LOGS/MELDITOR.LOG"); }
  std::vector<std::string> description() const {
    std::vector<std::string> out;
    for (std::size_t n = 1; n < descCount; ++n) out.push_back(lines[n].str());
    return out;
  }
  bool tempDirIsEmpty() const { return fs::is_empty(testHost.path("TEMP")); }

  TestHost testHost;
  RunOptions options;
  HostConfig config;
  // Members are initialised in the order declared, so the host, options and config must stay above
  // the context. Tests change the options afterwards and expect the step to see the change.
  Context context{testHost.host(), options, config};
  DescriptionRun run;
  std::string fileDir;
  DescLines lines = {};
  std::uint8_t descCount = 1;
  std::map<std::string, std::string> extracted = {};
  // The directory named in each archiver run, in run order, so index 1 belongs to the second run.
  std::vector<std::string> extractionDirs = {};
};

// With both files extracted FILE_ID.DIZ wins. Its three lines give a count of 4, and both files
// are cleared from the directory afterwards, the unused DESC.SDI too.
TEST_F(ArchiveDescriptionTest, FileIdDizReplacesTheListDescriptionAndBothFilesGo) {
  extracted = {{"FILE_ID.DIZ", "Line one\r\nLine two\r\nLine three\r\n"},
               {"DESC.SDI", "Not this one\r\n"}};
  take();
  EXPECT_EQ(description(), (std::vector<std::string>{"Line one", "Line two", "Line three"}));
  EXPECT_EQ(descCount, 4);
  // Slots 4 and 5 still held list text before the step, so this fails if only the count were
  // lowered.
  for (std::size_t n = 4; n <= kDescSlots; ++n) EXPECT_TRUE(lines[n].empty()) << n;
  EXPECT_EQ(rows(), (std::vector<std::string>{
                        kIndent + "Swapping out - using available DISK space   - Returned (0)",
                        kIndent + "Using archive FILE_ID.DIZ contents as description"}));
  EXPECT_NE(log().find("-  "), std::string::npos);
  EXPECT_NE(log().find("  Using archive FILE_ID.DIZ for description\r\n"), std::string::npos);
  ASSERT_EQ(extractionDirs.size(), 1u);
  EXPECT_TRUE(fs::is_empty(extractionDirs[0]));
}

TEST_F(ArchiveDescriptionTest, CommandNamesTheArchiveAndAPrivateDirectoryQuoted) {
  take();
  ASSERT_EQ(testHost.spawner.calls.size(), 1u);
  const std::string dir = extractionDirs.at(0);
  EXPECT_EQ(testHost.spawner.calls[0].tail, " /c unzip -o '" + testHost.path("FILES/X.ZIP") +
                                                "' FILE_ID.DIZ DESC.SDI '" + dir + "'> nul");
  // Inside the temporary directory, never the directory itself, and this user's alone.
  EXPECT_EQ(fs::path(dir).parent_path(), fs::path(testHost.path("TEMP")));
#if !defined(_WIN32)
  // Mode bits; on Windows the directory's DACL says it, which the C++ library does not show.
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
  // One directory for the whole run.
  take();
  // The files are cleared after each archive but the directory stays for the next one, so it has
  // to be removed separately at the end.
  EXPECT_EQ(extractionDirs.at(1), dir);
  removeExtractionDir(testHost.host().files, run.extraction);
  EXPECT_TRUE(tempDirIsEmpty());
}

TEST_F(ArchiveDescriptionTest, DescSdiIsTakenWhenNoFileIdDizCameOut) {
  // The text has no line end, yet it still counts as a line.
  extracted = {{"DESC.SDI", "Only the SDI"}};
  take();
  EXPECT_EQ(description(), (std::vector<std::string>{"Only the SDI"}));
  EXPECT_EQ(rows().back(), kIndent + "Using archive DESC.SDI contents as description");
}

// The archiver succeeds here but writes nothing, so lines and count must stay untouched.
TEST_F(ArchiveDescriptionTest, NothingExtractedKeepsTheListDescription) {
  take();
  EXPECT_EQ(descCount, 6);
  EXPECT_EQ(lines[1].str(), "List line one");
  EXPECT_EQ(rows().back(), kIndent + "Archive does not contain a FILE_ID.DIZ or DESC.SDI");
  EXPECT_NE(log().find("  Archive has no file_id.DIZ/desc.SDI: X.ZIP\r\n"), std::string::npos);
}

// Only the private extraction directory is searched. A file with the wanted name in the temporary
// directory above it is neither read nor deleted.
TEST_F(ArchiveDescriptionTest, FileIdDizPlantedInTheTemporaryDirectoryIsNeverTaken) {
  testHost.writeFile("TEMP/FILE_ID.DIZ", "Planted\r\n");
#if !defined(_WIN32)
  // A link planted beside it (this build's C++ library makes no links on Windows).
  testHost.writeFile("SECRET", "secret\r\n");
  fs::create_symlink(testHost.path("SECRET"), testHost.path("TEMP/DESC.SDI"));
#endif
  take();
  EXPECT_EQ(lines[1].str(), "List line one");
  EXPECT_EQ(rows().back(), kIndent + "Archive does not contain a FILE_ID.DIZ or DESC.SDI");
  EXPECT_EQ(testHost.readFile("TEMP/FILE_ID.DIZ"), "Planted\r\n");
}

// Only a regular file counts as a description. Clearing must remove the link itself and not what
// it points to, hence the check on SECRET at the end, and it must cope with a directory under a
// wanted name.
TEST_F(ArchiveDescriptionTest, ExtractedLinkIsNoDescriptionAndIsClearedAway) {
  testHost.writeFile("SECRET", "secret\r\n");
  testHost.spawner.onRun = [this](const RecordingSpawner::Call& call) {
    std::string dir = lastQuotedWord(call.tail);
    extractionDirs.push_back(dir);
#if !defined(_WIN32)
    // (This build's C++ library makes no links on Windows: there the directory alone.)
    fs::create_symlink(testHost.path("SECRET"), fs::path(dir) / "FILE_ID.DIZ");
#endif
    fs::create_directory(fs::path(dir) / "DESC.SDI");
  };
  take();
  EXPECT_EQ(lines[1].str(), "List line one");
  EXPECT_EQ(rows().back(), kIndent + "Archive does not contain a FILE_ID.DIZ or DESC.SDI");
  EXPECT_TRUE(fs::is_empty(extractionDirs.at(0)));
  EXPECT_EQ(testHost.readFile("SECRET"), "secret\r\n");
}

TEST_F(ArchiveDescriptionTest, ArchiverRunsWithinTheLimitsAndOneEndedAtALimitLeavesNothing) {
  options.archiverTimeLimitSeconds = 7;
  take();
  ASSERT_EQ(testHost.spawner.calls.size(), 1u);
  const ChildLimits& limits = testHost.spawner.calls[0].limits;
  // The option is in seconds and the limit in milliseconds: 7 becomes 7000.
  EXPECT_EQ(limits.timeLimitMs, 7000u);
  EXPECT_EQ(limits.fileSizeLimitBytes, kExtractedFileCapBytes);
  EXPECT_EQ(limits.watchedDirectory, extractionDirs.at(0));
  EXPECT_EQ(limits.directoryLimitBytes, kExtractionDirCapBytes);
  EXPECT_TRUE(testHost.screen.errors.empty());

  // Ended at the time limit after it had written a FILE_ID.DIZ, maybe only half of it.
  const std::vector<std::string> before = rows();
  extracted = {{"FILE_ID.DIZ", "Half a descr"}, {"OTHER.TXT", "more"}};
  // The program started and ended with status 143, so the kit's error code stays 0: the row says
  // "Returned (0)", yet the box is drawn because the status is not zero.
  testHost.spawner.result = SpawnResult{143, 0, true, ChildStop::kTimeLimit};
  take();
  EXPECT_EQ(lines[1].str(), "List line one");
  EXPECT_EQ(descCount, 6);
  std::vector<std::string> shown = rows();
  // The screen keeps the rows of the first run, so they are cut off to leave those of the second.
  shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(before.size()));
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.front(), kIndent + "Swapping out - using available DISK space   - Returned (0)");
  // The byte B3 is the box's side (179), and 12 + 18 + 13 columns fill its inner width of 43.
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      kIndent + "\xB3" + std::string(12, ' ') + "Memory Swap Error!" +
                          std::string(13, ' ') + "\xB3"),
            shown.end());
  EXPECT_EQ(shown.back(), kIndent + "Archive does not contain a FILE_ID.DIZ or DESC.SDI");
  EXPECT_TRUE(fs::is_empty(extractionDirs.at(1)));
  ASSERT_EQ(testHost.screen.errors.size(), 1u);
  EXPECT_EQ(testHost.screen.errors[0],
            "MELDITOR: hint: the archiver command unzip ran for more than 7 seconds (MLDARCTIME "
            "sets the limit) and was ended; the list's description stays");

  // The half-written file is extracted again and must again be ignored. The hint gives the
  // directory limit in KiB: 16 files' worth of 64 KiB is 1024.
  testHost.spawner.result = SpawnResult{143, 0, true, ChildStop::kDirectoryLimit};
  take();
  EXPECT_EQ(lines[1].str(), "List line one");
  ASSERT_EQ(testHost.screen.errors.size(), 2u);
  EXPECT_NE(testHost.screen.errors[1].find("wrote more than 1024 KiB into the extraction"),
            std::string::npos);
}

// One description file and the lines it should give; the name only labels a failed check.
struct FileCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Both CR LF and a lone LF end a line, Ctrl-Z ends the text even within a line, and a line over 45
// characters loses its tail instead of wrapping. An empty file still replaces the list's
// description, leaving no lines and a count of 1.
TEST_F(ArchiveDescriptionTest, DescriptionFileIsReadAsADosTextFile) {
  const std::string sixty(60, 's');
  const std::string hundred(100, 'h');
  const FileCase cases[] = {
      {"empty", "", {}},
      {"no line end", "Just one", {"Just one"}},
      {"long lines", sixty + "\r\n" + hundred + "\r\nnext\r\n",
       {sixty.substr(0, 45), hundred.substr(0, 45), "next"}},
      {"ctrl-z", "One\r\nTwo\r\n\x1A", {"One", "Two"}},
      {"ctrl-z mid line", "One\r\nTw\x1Ao\r\nThree\r\n", {"One", "Tw"}},
      {"lone line feed", "One\nTwo\r\n\nFour\n", {"One", "Two", "", "Four"}},
      {"empty lines", "\r\n\r\nThird\r\n", {"", "", "Third"}},
  };
  for (const FileCase& c : cases) {
    // Each case starts with old text in slots 1 and 5, so leftovers from the list or the case
    // before would show.
    descCount = 6;
    lines[1] = "old";
    lines[5] = "old five";
    extracted = {{"FILE_ID.DIZ", c.bytes}};
    take();
    EXPECT_EQ(description(), c.lines) << c.name;
    EXPECT_EQ(descCount, c.lines.size() + 1) << c.name;
    for (std::size_t n = descCount; n <= kDescSlots; ++n) EXPECT_TRUE(lines[n].empty()) << c.name;
  }
}

TEST_F(ArchiveDescriptionTest, OnlyFortyNineLinesAreKeptAndAHugeFileIsNotReadWhole) {
  std::string bytes;
  for (int i = 1; i <= 60; ++i) bytes += "Line " + std::to_string(i) + "\r\n";
  extracted = {{"FILE_ID.DIZ", bytes}};
  take();
  // The count is one past the last line kept, so 49 lines give 50 and slot 50 stays unused.
  EXPECT_EQ(descCount, 50);
  EXPECT_EQ(lines[49].str(), "Line 49");

  FaultingFileSystem spy(testHost.host().files);
  Host spied = testHost.hostWith(spy);
  Context spiedContext{spied, options, config};
  // Ten MiB without a line end make a single line, hence a count of 2. The reads may ask for 49 *
  // 80 = 3920 bytes in all, whatever the file's size.
  extracted = {{"FILE_ID.DIZ", std::string(10 * 1024 * 1024, 'x')}};
  takeOrEnd(spiedContext, run, fileDir, lines, descCount);
  EXPECT_EQ(descCount, 2);
  std::size_t asked = 0;
  for (const FaultingFileSystem::Call& call : spy.calls) {
    if (call.operation == "read" && call.path.find("FILE_ID.DIZ") != std::string::npos) {
      asked += call.sizeBytes;
    }
  }
  EXPECT_EQ(asked, kDescriptionFileBytes);
}

// A description file that cannot be opened for writing fails the presence test, though its text
// could be read.
TEST_F(ArchiveDescriptionTest, ReadOnlyFileIdDizCountsAsMissing) {
  testHost.spawner.onRun = [](const RecordingSpawner::Call& call) {
    fs::path file = fs::path(lastQuotedWord(call.tail)) / "FILE_ID.DIZ";
    std::ofstream(file) << "Read only\r\n";
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
  };
  take();
  EXPECT_EQ(lines[1].str(), "List line one");
  EXPECT_EQ(rows().back(), kIndent + "Archive does not contain a FILE_ID.DIZ or DESC.SDI");
}

// Of the ZIP records, "zip" differs in letter case and the ones with active bytes 0 and 2 are
// passed over, so "first" wins over the later "second". README has no extension and matches the
// record whose extension is empty.
TEST_F(ArchiveDescriptionTest, MatchesTheFirstActiveRecordOfTheExactExtension) {
  testHost.writeFile("DATA/ARCHIVE.DAT",
                     archiverBytes(1, "zip", "lower~") + archiverBytes(0, "ZIP", "inactive~") +
                         archiverBytes(2, "ZIP", "two~") + archiverBytes(1, "ZIP", "first~") +
                         archiverBytes(1, "ZIP", "second~") + archiverBytes(1, "", "bare~") +
                         archiverBytes(1, "ARJ", "no tilde"));
  testHost.writeFile("FILES/README", "r");
  testHost.writeFile("FILES/Y.ARJ", "a");
  take();
  take("README");
  take("Y.ARJ");
  ASSERT_EQ(testHost.spawner.calls.size(), 3u);
  EXPECT_EQ(testHost.spawner.calls[0].tail.rfind(" /c first '", 0), 0u);
  EXPECT_EQ(testHost.spawner.calls[1].tail.rfind(" /c bare '", 0), 0u);
  // A command text without '~' leaves an empty command part.
  EXPECT_EQ(testHost.spawner.calls[2].tail.rfind(" /c  '", 0), 0u);
}

// If the blanks counted, "7Z " would match no record and the archiver would not run for that
// entry.
TEST_F(ArchiveDescriptionTest, BlanksAfterAShortExtensionAreNoPartOfTheArchiveType) {
  testHost.writeFile("DATA/ARCHIVE.DAT",
                     archiverBytes(1, "", "bare~") + archiverBytes(1, "7Z", "seven~"));
  testHost.writeFile("FILES/FOO.7Z", "z");
  testHost.writeFile("FILES/README", "r");
  // The names as the list reader takes them from "FOO.7Z  text" and "README  text".
  take("FOO.7Z ");
  take("README  ");
  ASSERT_EQ(testHost.spawner.calls.size(), 2u);
  EXPECT_EQ(testHost.spawner.calls[0].tail.rfind(" /c seven '", 0), 0u);
  EXPECT_EQ(testHost.spawner.calls[1].tail.rfind(" /c bare '", 0), 0u);
}

// The cut applies to the command part alone; the quoted archive path follows right after the 78th
// character.
TEST_F(ArchiveDescriptionTest, CommandPartIsCutTo78Characters) {
  std::string part(100, 'c');
  testHost.writeFile("DATA/ARCHIVE.DAT", archiverBytes(1, "ZIP", part + "~"));
  take();
  EXPECT_EQ(testHost.spawner.calls.at(0).tail.rfind(" /c " + part.substr(0, 78) + " '", 0), 0u);
}

// An extension without a record runs no archiver; the list's text stays, and screen and log both
// say so.
TEST_F(ArchiveDescriptionTest, UnknownTypeKeepsTheListDescriptionAndSaysSo) {
  testHost.writeFile("FILES/NOTE.TXT", "t");
  take("NOTE.TXT");
  EXPECT_TRUE(testHost.spawner.calls.empty());
  EXPECT_EQ(rows(), (std::vector<std::string>{"Cannot determine archive type; using files.bb? desc. "}));
  EXPECT_NE(log().find("?  "), std::string::npos);
  EXPECT_NE(log().find("  Cannot determine archive: " + fileDir + "NOTE.TXT\r\n"), std::string::npos);
  EXPECT_NE(log().find("  Using FILES.BB? description for: NOTE.TXT\r\n"), std::string::npos);
  EXPECT_EQ(descCount, 6);
}

// Neither case may leave a trace: no row, no log file, no extraction directory. GONE.ZIP has a
// known type, so it is the missing file that stops the step.
TEST_F(ArchiveDescriptionTest, DashFAndMissingArchivesDoNothingAtAll) {
  options.useArchiveDesc = 0;
  take();
  options.useArchiveDesc = 1;
  take("GONE.ZIP");
  EXPECT_TRUE(testHost.spawner.calls.empty());
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(testHost.exists("LOGS/MELDITOR.LOG"));
  EXPECT_TRUE(tempDirIsEmpty());
}

// Calls the step directly because take() expects success. The failure is shown on screen and also
// returned, with the path, for the caller to end the run on.
TEST_F(ArchiveDescriptionTest, MissingArchiveDatIsReportedThenEndsTheRun) {
  fs::remove(testHost.path("DATA/ARCHIVE.DAT"));
  Status taken = takeArchiveDescription(context, run, fileDir, "X.ZIP", lines, descCount);
  EXPECT_EQ(taken.code, DosError::kFileNotFound);
  EXPECT_NE(taken.path.find("ARCHIVE.DAT"), std::string::npos) << taken.path;
  EXPECT_EQ(rows(), (std::vector<std::string>{"Cannot locate the ARCHIVE.DAT data file."}));
}

// The table is kept in the run state, so three archives passed with the same run cost one read.
TEST_F(ArchiveDescriptionTest, ArchiveDatIsReadOnceForTheRun) {
  FaultingFileSystem spy(testHost.host().files);
  Host spied = testHost.hostWith(spy);
  Context spiedContext{spied, options, config};
  for (int i = 0; i < 3; ++i) {
    takeOrEnd(spiedContext, run, fileDir, lines, descCount);
  }
  EXPECT_EQ(spy.count("read", "ARCHIVE.DAT"), 1);
}

TEST_F(ArchiveDescriptionTest, UnreadableDescriptionFileEndsTheRunAndTheDirectoryGoes) {
  FaultingFileSystem spy(testHost.host().files);
  // The first open is the presence test, the second the one that reads.
  int opens = 0;
  spy.failOpen = [&opens](const std::string& operation, std::string_view path) {
    bool ofFileId = operation == "open" && path.find("FILE_ID.DIZ") != std::string_view::npos;
    // The && keeps the counter from moving for other files, so only the second open of FILE_ID.DIZ
    // fails.
    bool reading = ofFileId && ++opens == 2;
    return reading ? Status::failure(DosError::kDiskRead, "open", std::string(path)) : Status{};
  };
  Host spied = testHost.hostWith(spy);
  Context spiedContext{spied, options, config};
  extracted = {{"FILE_ID.DIZ", "text"}};
  int code = takeArchiveDescription(spiedContext, run, fileDir, "X.ZIP", lines, descCount).code;
  EXPECT_EQ(code, DosError::kDiskRead);
  // The run ends on it, and its end takes the directory away.
  EXPECT_EQ(testHost.runUntilExit([&] { testHost.host().process.exit(code); }), code);
  EXPECT_TRUE(tempDirIsEmpty());
}

// The parent directory does not exist, so creation fails with DOS error 3. The archiver is not
// run, but the same rows and box appear as for a failed start, and the kit keeps the code.
TEST_F(ArchiveDescriptionTest, DirectoryThatCannotBeMadeShowsTheBoxAndKeepsTheListText) {
  options.tempDir = Text(testHost.path("NO/SUCH") + "/");
  take();
  EXPECT_TRUE(testHost.spawner.calls.empty());
  std::vector<std::string> shown = rows();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), kIndent + "Swapping out - using available DISK space   - Returned (3)");
  EXPECT_EQ(shown.back(), kIndent + "Archive does not contain a FILE_ID.DIZ or DESC.SDI");
  EXPECT_EQ(lines[1].str(), "List line one");
  EXPECT_EQ(run.kit.errorCode, 3);
}

// The step leaves its directory behind for the next archive; ending the process through the host
// must remove it.
TEST_F(ArchiveDescriptionTest, DirectoryGoesWhenTheRunEndsEarly) {
  take();
  ASSERT_FALSE(tempDirIsEmpty());
  EXPECT_EQ(testHost.runUntilExit([&] { testHost.host().process.exit(7); }), 7);
  EXPECT_TRUE(tempDirIsEmpty());
}

}  // namespace
