/*
 * Runs the POSIX file services against real files in a temporary directory and checks both the
 * DOS-style answers and what is left on the disk. The shared fixture makes files directly through
 * the standard library, so the object under test meets them as another program's work, while its
 * own calls exercise the spellings, directories and indexes it remembers. Much of the checking
 * depends on order: a first look fills what is remembered, a change follows, and a second look
 * must tell the new state. Tables drive the lookup, error number, special file and create probe
 * cases. The host directory must tell letter case apart, because several tests keep names side by
 * side that differ only in case.
 */
#include "host/posix/file_system.h"
#include "testkit/fake_host.h"
#include "testkit/scoped_temp_dir.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh object of this class, so neither files nor remembered spellings pass from
// one test to the next. The members depend on their order: root is taken from dir_, and files
// keeps a reference to clock, so clock must be built before files and outlive it.
class PosixFileSystemTest : public testing::Test {
 protected:
  // Relative program paths in the tests land in the temporary directory only because of this call.
  // Without it they would be taken from the directory the test process was started in.
  PosixFileSystemTest() { files.setCurrentDirectory(root.string()); }

  // Gives the absolute host path in exactly the spelling passed in, with no case lookup, so
  // comparing it with a resolved path also checks the spelling.
  std::string host(const std::string& relative) const { return (root / relative).string(); }

  // Goes round the object under test: the parents and the file are made in the exact spelling
  // given, as another program would make them. The stream is a temporary that closes at the end of
  // its statement, so the bytes are in the file before the next call looks at it.
  void write(const std::string& relative, const std::string& bytes) {
    fs::path target = root / relative;
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << bytes;
  }
  // Reads by exact spelling. A file that cannot be opened gives an empty string, the same as an
  // empty file, so a test that must tell the two apart also asks whether the name exists.
  std::string read(const std::string& relative) const {
    std::ifstream in(root / relative, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  // Replaces all the permission bits instead of adding to them, so a mode without any write bit
  // really makes the file read-only under the DOS rule.
  void setMode(const std::string& relative, fs::perms mode) {
    fs::permissions(root / relative, mode, fs::perm_options::replace);
  }
  // Replaces the whole map: a drive not named in the string is missing afterwards. Entries are
  // separated by ';' and a volume label may follow the directory after '|'.
  void useDrives(const std::string& mlddrives) {
    files.setDriveMap(parseDriveMap(mlddrives));
  }
  // Keeps the order findFiles returned, so callers check sorting as well as content. A search
  // without a match must still succeed, hence the status check here and an empty list for the
  // caller. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  std::vector<std::string> namesFound(std::string_view pattern) {
    std::vector<DirEntry> found;
    Status status = files.findFiles(pattern, &found);
    EXPECT_TRUE(status.ok()) << pattern << ": " << status.code;
    std::vector<std::string> names;
    for (const DirEntry& entry : found) names.push_back(entry.name);
    return names;
  }

  // Declared first so that it is destroyed last: the directory outlives the file system object
  // that works in it.
  ScopedTempDir dir_{"mldfs-"};
  fs::path root = dir_.path();
  FakeClock clock = {};
  PosixFileSystem files{DriveMap{}, clock};
};

// --- paths and letter case -------------------------------------------------------------

struct LookupCase {
  // As a program would write it: with a drive letter, or relative to the test root.
  const char* path;
  const char* expected;  // relative to the test root
};

class PosixFileSystemLookup : public PosixFileSystemTest,
                              public testing::WithParamInterface<LookupCase> {};

// hostPath has to succeed for names that do not exist too, since a create needs to know where the
// new file would go. Drive C: is mapped one level below the current directory, so a case with a
// drive and one without reach the same files by different routes.
TEST_P(PosixFileSystemLookup, ResolvesDrivesSeparatorsAndLetterCase) {
  write("BBS/Files/readme.txt", "");
  write("BBS/Files/Files.bbs", "");
  write("BBS/Files/files.bbs", "");
  write("BBS/Files/FILE_ID.DIZ", "");
  write("BBS/Files/file_id.diz", "");
  write("BBS/Data/FAREAS.DAT", "");
  useDrives("C=" + root.string() + "/BBS");

  std::string resolved;
  ASSERT_TRUE(files.hostPath(GetParam().path, &resolved).ok());
  EXPECT_EQ(resolved, host(GetParam().expected));
}

// For FILES.BBS both Files.bbs and files.bbs are candidates, and 'F' (0x46) sorts before 'f'
// (0x66), so Files.bbs is the answer. When files.bbs is asked for, its exact match ends the search
// before byte order matters.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosixFileSystemLookup,
    testing::Values(
        LookupCase{"C:\\FILES\\README.TXT", "BBS/Files/readme.txt"},
        LookupCase{"c:\\data\\fareas.dat", "BBS/Data/FAREAS.DAT"},
        LookupCase{"C:DATA\\FAREAS.DAT", "BBS/Data/FAREAS.DAT"},
        LookupCase{"bbs/files/readme.TXT", "BBS/Files/readme.txt"},
        // no exact spelling: the first in byte order of the names equal ignoring case
        LookupCase{"C:\\FILES\\FILES.BBS", "BBS/Files/Files.bbs"},
        // the exact spelling wins over an earlier name in byte order
        LookupCase{"C:\\FILES\\files.bbs", "BBS/Files/files.bbs"},
        LookupCase{"C:\\FILES\\file_id.diz", "BBS/Files/file_id.diz"},
        // what matches nothing keeps the program's spelling, from there on
        LookupCase{"C:\\FILES\\FILES.IDX", "BBS/Files/FILES.IDX"},
        LookupCase{"C:\\NEW\\FILES\\X.TXT", "BBS/NEW/FILES/X.TXT"},
        // DOS drops the blanks that end a base name or an extension (padded names)
        LookupCase{"C:\\FILES\\README  .TXT  ", "BBS/Files/readme.txt"},
        LookupCase{"C:\\FILES\\NEWFILE .ZIP", "BBS/Files/NEWFILE.ZIP"},
        LookupCase{"C:\\", "BBS"}));

// An absolute host path needs no drive and still goes through the case lookup, component by
// component. For a drive that is not mapped the status carries the path as the program wrote it,
// so a message can show the user's own spelling.
TEST_F(PosixFileSystemTest, AbsoluteHostPathsAndMissingDrives) {
  write("Sub/A.TXT", "");
  std::string resolved;
  ASSERT_TRUE(files.hostPath(host("sub/a.txt"), &resolved).ok());
  EXPECT_EQ(resolved, host("Sub/A.TXT"));
  Status status = files.hostPath("Q:\\A.TXT", &resolved);
  EXPECT_EQ(status.code, DosError::kPathNotFound);
  EXPECT_EQ(status.path, "Q:\\A.TXT");
}

// The two parts of the path are treated differently: LOGS exists as Logs and takes the host's
// spelling, while the new file has no existing spelling and keeps the program's.
TEST_F(PosixFileSystemTest, CreatedFilesTakeTheProgramsSpelling) {
  fs::create_directories(root / "Logs");
  std::unique_ptr<File> file;
  ASSERT_TRUE(files.create("LOGS\\MELDITOR.LOG", CreateMode::kTruncate, &file).ok());
  file.reset();
  EXPECT_TRUE(fs::is_regular_file(root / "Logs" / "MELDITOR.LOG"));
}

// The root directory is the exception to dropping the trailing separator, since dropping it would
// leave an empty path. The last check builds a second object to see the starting value, because
// the fixture has already changed the one in files.
TEST_F(PosixFileSystemTest, CurrentDirectoryIsInHostFormWithoutTrailingSeparator) {
  files.setCurrentDirectory(root.string() + "/");
  EXPECT_EQ(files.currentDirectory(), root.string());
  files.setCurrentDirectory("/");
  EXPECT_EQ(files.currentDirectory(), "/");
  EXPECT_EQ(PosixFileSystem(DriveMap{}, clock).currentDirectory(), fs::current_path().string());
}

// A name that is missing, a regular file and a drive that is not mapped all give a plain false, so
// callers need no separate check of the drive.
TEST_F(PosixFileSystemTest, IsDirectoryFollowsLetterCase) {
  write("Area/FILE.TXT", "");
  EXPECT_TRUE(files.isDirectory("AREA"));
  EXPECT_TRUE(files.isDirectory("area\\"));
  EXPECT_FALSE(files.isDirectory("AREA\\FILE.TXT"));
  EXPECT_FALSE(files.isDirectory("NOPE"));
  EXPECT_FALSE(files.isDirectory("Q:\\"));
}

// --- the read-only rule ----------------------------------------------------------------

// The look at each file of a directory goes through the directory held open: what the
// disk holds under the name is still what it answers when the directory is renamed by the
// program, or removed or replaced by another one.
TEST_F(PosixFileSystemTest, NameFactsFollowTheDirectoryUnderTheName) {
  useDrives("C=" + root.string());
  // The files below are one to five bytes long, each length used once, so the size alone tells
  // which directory's file answered.
  auto sizeOf = [&](const char* path) { return files.nameFacts(path).sizeBytes; };
  write("AREA/ONE.ZIP", "1");
  write("AREA/TWO.ZIP", "22");
  EXPECT_EQ(sizeOf("C:\\AREA\\ONE.ZIP"), 1u);
  EXPECT_EQ(sizeOf("C:\\AREA\\TWO.ZIP"), 2u);

  // Removed and made again by another program.
  fs::remove_all(root / "AREA");
  // The removal went round files, so it was not told of it. The directory it may still hold has
  // lost its names, and the miss there must lead to a fresh look by path, which finds the
  // three-byte file.
  write("AREA/ONE.ZIP", "333");
  EXPECT_EQ(sizeOf("C:\\AREA\\ONE.ZIP"), 3u);
  EXPECT_EQ(sizeOf("C:\\AREA\\ONE.ZIP"), 3u);  // the new directory held

  // Renamed by the program, another made under the name.
  ASSERT_TRUE(files.rename("C:\\AREA", "C:\\OLD").ok());
  // The rename went through files, which lets go of a held directory at or under the old name.
  // Otherwise the look at C:\AREA would still find the three-byte file that now lives in C:\OLD.
  write("AREA/ONE.ZIP", "4444");
  EXPECT_EQ(sizeOf("C:\\AREA\\ONE.ZIP"), 4u);
  EXPECT_EQ(sizeOf("C:\\OLD\\ONE.ZIP"), 3u);

  // Renamed away by another program, another made under the name: seen within the looks
  // between two checks of the name.
  EXPECT_EQ(sizeOf("C:\\AREA\\ONE.ZIP"), 4u);
  // The hardest case: the held directory still exists and still holds a four-byte ONE.ZIP, so a
  // look through it succeeds and no miss gives the change away. Only the periodic check of the
  // name can notice it.
  fs::rename(root / "AREA", root / "AWAY");
  write("AREA/ONE.ZIP", "55555");
  std::uint64_t last = 0;
  // kLooksPerCheck looks in a row take in one check wherever the count stood before. Earlier looks
  // may still answer 4, so only the last one is judged.
  for (std::uint32_t i = 0; i < HeldDirectory::kLooksPerCheck; ++i) last = sizeOf("C:\\AREA\\ONE.ZIP");
  EXPECT_EQ(last, 5u);
  EXPECT_EQ(files.nameFacts("C:\\AREA\\NONE.ZIP").kind, NameFacts::Kind::kNothing);
}

// Root passes the kernel's permission checks, and unlink depends on the directory's permissions
// rather than the file's, so the kernel alone would let some of these calls through. The refusals
// must come from the file system's own look at the mode bits.
TEST_F(PosixFileSystemTest, ReadOnlyFileOpensForReadingOnlyEvenForRoot) {
  write("RO.DAT", "keep");
  setMode("RO.DAT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::unique_ptr<File> file;

  EXPECT_EQ(files.open("RO.DAT", OpenMode::kReadWrite, &file).code, DosError::kAccessDenied);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(files.remove("ro.dat").code, DosError::kAccessDenied);
  EXPECT_EQ(files.create("RO.DAT", CreateMode::kTruncate, &file).code, DosError::kAccessDenied);
  EXPECT_EQ(files.create("RO.DAT", CreateMode::kExclusive, &file).code, DosError::kAccessDenied);
  // The refused truncating create must not have emptied the file first: the check has to come
  // before the cut.
  EXPECT_EQ(read("RO.DAT"), "keep");

  ASSERT_TRUE(files.open("RO.DAT", OpenMode::kRead, &file).ok());
  std::array<std::uint8_t, 8> buffer = {};
  std::size_t got = 0;
  ASSERT_TRUE(file->readAt(0, buffer, &got).ok());
  // A buffer longer than the file is no error: the read succeeds and reports the 4 bytes that were
  // there.
  EXPECT_EQ(got, 4u);
}

// The mode is 0420: the owner may not write but the group has a write bit. Read-only means that
// none of the three classes has one, so a test of the owner's bit alone would get this file wrong.
TEST_F(PosixFileSystemTest, AnyWriteBitMakesAFileWritable) {
  write("GW.DAT", "old");
  setMode("GW.DAT", fs::perms::owner_read | fs::perms::group_write);
  std::unique_ptr<File> file;
  EXPECT_TRUE(files.open("GW.DAT", OpenMode::kReadWrite, &file).ok());
  file.reset();
  ASSERT_TRUE(files.create("GW.DAT", CreateMode::kTruncate, &file).ok());
  file.reset();
  EXPECT_EQ(read("GW.DAT"), "");
  EXPECT_TRUE(files.remove("GW.DAT").ok());
  EXPECT_FALSE(fs::exists(root / "GW.DAT"));
}

// --- error numbers ---------------------------------------------------------------------

enum class Op { kOpenRead, kOpenReadWrite, kCreate, kCreateExclusive, kRemove, kFind };

// One call and the DOS error it must give. The path is also compared with the one in the returned
// status, so it must come back unchanged, separators and letter case included.
struct ErrorCase {
  Op op;
  const char* path;
  std::uint16_t expected;
};

class PosixFileSystemErrors : public PosixFileSystemTest,
                              public testing::WithParamInterface<ErrorCase> {};

// Besides the number, each failure must hand back the program's own path, leave the file pointer
// null and leave DIR/FILE.TXT as it was, whichever call was made.
TEST_P(PosixFileSystemErrors, ReportsTheDosErrorNumber) {
  write("DIR/FILE.TXT", "x");
  write("DIR/SUB/INNER.TXT", "x");
  std::unique_ptr<File> file;
  std::vector<DirEntry> found;
  Status status;
  const char* path = GetParam().path;
  switch (GetParam().op) {
    case Op::kOpenRead: status = files.open(path, OpenMode::kRead, &file); break;
    case Op::kOpenReadWrite: status = files.open(path, OpenMode::kReadWrite, &file); break;
    case Op::kCreate: status = files.create(path, CreateMode::kTruncate, &file); break;
    case Op::kCreateExclusive: status = files.create(path, CreateMode::kExclusive, &file); break;
    case Op::kRemove: status = files.remove(path); break;
    case Op::kFind: status = files.findFiles(path, &found); break;
  }
  EXPECT_EQ(status.code, GetParam().expected) << path;
  EXPECT_EQ(status.path, path);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(read("DIR/FILE.TXT"), "x");
}

// The cases separate three outcomes. A missing last component is file not found; a missing drive
// or directory, or a file used as a directory, is path not found; an existing name the call may
// not take, such as a directory or the target of an exclusive create, is access denied.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosixFileSystemErrors,
    testing::Values(ErrorCase{Op::kOpenRead, "DIR\\MISSING.TXT", DosError::kFileNotFound},
                    ErrorCase{Op::kOpenReadWrite, "NODIR\\FILE.TXT", DosError::kPathNotFound},
                    ErrorCase{Op::kOpenRead, "DIR\\FILE.TXT\\X", DosError::kPathNotFound},
                    ErrorCase{Op::kOpenRead, "Q:\\FILE.TXT", DosError::kPathNotFound},
                    ErrorCase{Op::kOpenRead, "DIR\\SUB", DosError::kAccessDenied},
                    ErrorCase{Op::kOpenReadWrite, "DIR\\SUB", DosError::kAccessDenied},
                    ErrorCase{Op::kCreate, "NODIR\\NEW.TXT", DosError::kPathNotFound},
                    ErrorCase{Op::kCreate, "DIR\\SUB", DosError::kAccessDenied},
                    ErrorCase{Op::kCreateExclusive, "dir\\file.txt", DosError::kAccessDenied},
                    ErrorCase{Op::kCreateExclusive, "DIR\\SUB", DosError::kAccessDenied},
                    ErrorCase{Op::kRemove, "DIR\\MISSING.TXT", DosError::kFileNotFound},
                    ErrorCase{Op::kRemove, "NODIR\\FILE.TXT", DosError::kPathNotFound},
                    ErrorCase{Op::kRemove, "DIR\\SUB", DosError::kAccessDenied},
                    ErrorCase{Op::kFind, "NODIR\\*.*", DosError::kPathNotFound},
                    ErrorCase{Op::kFind, "DIR\\FILE.TXT\\*.*", DosError::kPathNotFound},
                    ErrorCase{Op::kFind, "Q:\\*.*", DosError::kPathNotFound}));

// --- open files ------------------------------------------------------------------------

TEST_F(PosixFileSystemTest, RenameReplacesTheNameTheCaseRulePicksAndRefusesReadOnlyOnes) {
  // The target is asked for as FOO.ZIP while the disk holds foo.zip. Renaming to the literal name
  // would leave two files that DOS sees as one, so the existing spelling has to be found and
  // replaced.
  write("DUPES/~MLD0001.TMP", "new");
  write("DUPES/foo.zip", "old");
  write("DUPES/RO.ZIP", "kept");
  setMode("DUPES/RO.ZIP", fs::perms::owner_read);
  ASSERT_TRUE(files.rename("DUPES\\~MLD0001.TMP", "DUPES\\FOO.ZIP").ok());
  EXPECT_EQ(read("DUPES/foo.zip"), "new") << "the existing spelling is the one replaced";
  EXPECT_FALSE(fs::exists(root / "DUPES/~MLD0001.TMP"));
  EXPECT_EQ(namesFound("DUPES\\*.*"), (std::vector<std::string>{"RO.ZIP", "foo.zip"}));

  // rename(2) itself looks at the directory's permissions and would replace a read-only target, so
  // this refusal is the file system's own rule.
  EXPECT_EQ(files.rename("DUPES\\FOO.ZIP", "DUPES\\RO.ZIP").code, DosError::kAccessDenied);
  EXPECT_EQ(files.rename("DUPES\\NONE.ZIP", "DUPES\\X.ZIP").code, DosError::kFileNotFound);
  EXPECT_EQ(files.rename("DUPES\\FOO.ZIP", "NOWHERE\\X.ZIP").code, DosError::kPathNotFound);
  // A refused rename must leave both ends as they were.
  EXPECT_EQ(read("DUPES/RO.ZIP"), "kept");
  EXPECT_EQ(read("DUPES/foo.zip"), "new");
}

TEST_F(PosixFileSystemTest, FileReadsAndWritesAtOffsets) {
  std::unique_ptr<File> file;
  ASSERT_TRUE(files.create("DATA.BIN", CreateMode::kExclusive, &file).ok());
  // The open file reports the name the program used, not the absolute host path.
  EXPECT_EQ(file->path(), "DATA.BIN");
  std::size_t put = 0;
  ASSERT_TRUE(file->writeAt(0, textBytes("abcdef"), &put).ok());
  EXPECT_EQ(put, 6u);
  // Writing at 10 after six bytes leaves a gap from 6 to 9, which makes the size 10 + 2 = 12. The
  // gap reads back as zeros, as the read at offset 4 shows with 'e', 'f', 0, 0.
  ASSERT_TRUE(file->writeAt(10, textBytes("XY"), &put).ok());
  std::uint64_t sizeBytes = 0;
  ASSERT_TRUE(file->size(&sizeBytes).ok());
  EXPECT_EQ(sizeBytes, 12u);

  std::array<std::uint8_t, 4> buffer = {};
  std::size_t got = 0;
  ASSERT_TRUE(file->readAt(4, buffer, &got).ok());
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{'e', 'f', 0, 0}));
  ASSERT_TRUE(file->readAt(10, buffer, &got).ok());
  EXPECT_EQ(got, 2u);
  // Reading past the end is a success with 0 bytes, not an error, so callers recognise the end by
  // the count. The next read uses the largest 64-bit offset, which does not fit a signed file
  // offset, and must still count as past the end.
  ASSERT_TRUE(file->readAt(99, buffer, &got).ok());
  EXPECT_EQ(got, 0u);
  ASSERT_TRUE(file->readAt(~std::uint64_t{0}, buffer, &got).ok());
  EXPECT_EQ(got, 0u);

  ASSERT_TRUE(file->truncate(3).ok());
  file.reset();
  EXPECT_EQ(read("DATA.BIN"), "abc");
}

TEST_F(PosixFileSystemTest, ACopyTakesItsContentFromTheKernelOnlyWhenAllOfItCame) {
  // The content is large and patterned so that misplaced data shows: i * 13 repeats every 256
  // bytes, and i / 997 shifts the pattern by one after each 997 bytes, so a block from a wrong
  // offset would hardly match.
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + i / 997);
  write("SOURCE.BIN", bytes);
  struct Case {
    const char* label;
    std::uint64_t length;
    bool taken;
    std::string expected;
  };
  // The last case asks for 200001 bytes of a 200000-byte source. Being one byte short is enough to
  // refuse the whole copy, while a length of 0 counts as done.
  for (const Case& c : {Case{"the whole file", bytes.size(), true, bytes},
                        Case{"a first part", 5, true, bytes.substr(0, 5)},
                        Case{"nothing", 0, true, ""},
                        Case{"more than the source holds", bytes.size() + 1, false, ""}}) {
    std::unique_ptr<File> source;
    std::unique_ptr<File> copy;
    ASSERT_TRUE(files.open("SOURCE.BIN", OpenMode::kRead, &source).ok());
    ASSERT_TRUE(files.create("COPY.BIN", CreateMode::kTruncate, &copy).ok());
    // Starts at a value no case expects, so the check also proves that the call sets it, to 0 when
    // it declines.
    std::uint64_t taken = 7;
    EXPECT_EQ(copy->takeContentOf(*source, c.length, &taken), c.taken) << c.label;
    EXPECT_EQ(taken, c.taken ? c.length : 0) << c.label;
    copy.reset();
    // A copy left to the caller is empty again, for its own writes from the first byte.
    EXPECT_EQ(read("COPY.BIN"), c.expected) << c.label;
  }
}

TEST_F(PosixFileSystemTest, WriteFarBeyondWhatTheHostHoldsFails) {
  std::unique_ptr<File> file;
  ASSERT_TRUE(files.create("DATA.BIN", CreateMode::kTruncate, &file).ok());
  std::size_t put = 7;
  // The offset is 2^64 - 2, so adding the three bytes wraps a 64-bit sum round to 1. The range has
  // to be refused without trusting that sum, and the count must be set to 0 from its starting
  // value of 7.
  EXPECT_EQ(file->writeAt(~std::uint64_t{0} - 1, textBytes("abc"), &put).code,
            DosError::kDiskWrite);
  EXPECT_EQ(put, 0u);
}

// The existing spelling is emptied in place. If the case rule were skipped, an empty OLD.TXT would
// appear next to an untouched Old.Txt.
TEST_F(PosixFileSystemTest, CreateTruncatesAnExistingFile) {
  write("Old.Txt", "old contents");
  std::unique_ptr<File> file;
  ASSERT_TRUE(files.create("OLD.TXT", CreateMode::kTruncate, &file).ok());
  file.reset();
  EXPECT_EQ(read("Old.Txt"), "");
  EXPECT_FALSE(fs::exists(root / "OLD.TXT"));
}

// --- wildcards and the directory search ------------------------------------------------

TEST_F(PosixFileSystemTest, SearchFindsVisibleRegularFilesInByteOrder) {
  // The directory holds one of each kind the search must judge: plain files, a hidden name, a
  // directory whose name matches the pattern, and a link. Only the hidden name and the directory
  // are left out; the link counts as the regular file it leads to.
  write("AREA/b.zip", "12345");
  write("AREA/A.ZIP", "1");
  write("AREA/a.zip", "12");
  write("AREA/.hidden.zip", "");
  write("AREA/C.TXT", "");
  fs::create_directories(root / "AREA" / "DIR.ZIP");
  fs::create_symlink(root / "AREA" / "b.zip", root / "AREA" / "LINK.ZIP");

  // Byte order puts capitals before small letters, so LINK.ZIP comes before a.zip.
  EXPECT_EQ(namesFound("area\\*.zip"),
            (std::vector<std::string>{"A.ZIP", "LINK.ZIP", "a.zip", "b.zip"}));
  EXPECT_EQ(namesFound("AREA\\*.*"),
            (std::vector<std::string>{"A.ZIP", "C.TXT", "LINK.ZIP", "a.zip", "b.zip"}));
  EXPECT_EQ(namesFound("AREA\\*.ARJ"), std::vector<std::string>{});
  EXPECT_EQ(namesFound("AREA\\DIR.ZIP"), std::vector<std::string>{});
  EXPECT_EQ(namesFound("AREA\\.HIDDEN.ZIP"), std::vector<std::string>{});
  EXPECT_EQ(namesFound("AREA\\"), std::vector<std::string>{});

  useDrives("F=" + host("AREA"));
  // A drive letter without a separator after it is looked up in the mapped directory itself.
  EXPECT_EQ(namesFound("F:B.ZIP"), std::vector<std::string>{"b.zip"});
  std::vector<DirEntry> found;
  ASSERT_TRUE(files.findFiles("F:\\*.ZIP", &found).ok());
  // Must stop the test on a mismatch, because the next lines index into the list. The order is
  // A.ZIP, LINK.ZIP, a.zip, b.zip, so index 3 is the five-byte file and index 1 the link to it.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[3].sizeBytes, 5u);
  EXPECT_EQ(found[1].sizeBytes, 5u);  // the link's target
}

// Both files equal the name when case is ignored, yet a pattern without wildcards names one file,
// so it follows the lookup rule instead of listing every match.
TEST_F(PosixFileSystemTest, PatternWithoutWildcardsFindsTheOneFileTheCaseRulePicks) {
  write("L/Files.bbs", "");
  write("L/files.bbs", "");
  EXPECT_EQ(namesFound("L\\FILES.BBS"), std::vector<std::string>{"Files.bbs"});
  EXPECT_EQ(namesFound("L\\files.bbs"), std::vector<std::string>{"files.bbs"});
}

// DOS programs pad names to fixed widths: FOO with five blanks fills the eight places of a base
// name, and B with two blanks the three of an extension. The blanks are dropped only after the
// exact name has been tried, which is how the file whose real name ends in a blank stays
// reachable.
TEST_F(PosixFileSystemTest, PaddedNamesFindTheFileWithoutBlanksUnlessOneHasThem) {
  write("P/README", "");
  write("P/A.B", "");
  write("P/FOO.ZIP", "");
  write("P/ODD ", "");
  EXPECT_EQ(namesFound("P\\README  "), std::vector<std::string>{"README"});
  EXPECT_EQ(namesFound("P\\A.B  "), std::vector<std::string>{"A.B"});
  EXPECT_EQ(namesFound("P\\FOO     .ZIP"), std::vector<std::string>{"FOO.ZIP"});
  EXPECT_EQ(namesFound("P\\ODD "), std::vector<std::string>{"ODD "});
}

// Turns a local wall clock time into the time type the filesystem library sets on files. A struct
// tm counts years from 1900 and months from 0, so June 1996 becomes 96 and 5. The tm_isdst of -1
// lets mktime work out whether summer time applied, so the hour survives the way there and back.
std::filesystem::file_time_type fileTimeOfLocal(int year, int month, int day, int hour,
                                                int minute, int second) {
  std::tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  auto system = std::chrono::system_clock::from_time_t(std::mktime(&local));
  return std::chrono::file_clock::from_sys(system);
}

TEST_F(PosixFileSystemTest, StampIsLocalModificationTimeWithEvenSeconds) {
  write("S/ODD.TXT", "");
  write("S/OLD.TXT", "");
  fs::last_write_time(root / "S/ODD.TXT", fileTimeOfLocal(1996, 6, 7, 14, 3, 27));
  fs::last_write_time(root / "S/OLD.TXT", fileTimeOfLocal(1975, 3, 1, 10, 0, 0));

  std::vector<DirEntry> found;
  ASSERT_TRUE(files.findFiles("S\\*.TXT", &found).ok());
  ASSERT_EQ(found.size(), 2u);
  // The search sorts by name and 'D' comes before 'L', so ODD.TXT is first and OLD.TXT second.
  const DosStamp& odd = found[0].stamp;
  EXPECT_EQ(odd.year, 1996);
  EXPECT_EQ(odd.month, 6);
  EXPECT_EQ(odd.day, 7);
  EXPECT_EQ(odd.hour, 14);
  EXPECT_EQ(odd.minute, 3);
  // A DOS stamp stores seconds in units of two: 27 becomes 13 units, which read back as 26.
  EXPECT_EQ(odd.second, 26);
  // Before 1980 a DOS stamp holds nothing earlier than its first day.
  EXPECT_EQ(found[1].stamp.year, 1980);
  EXPECT_EQ(found[1].stamp.month, 1);
  EXPECT_EQ(found[1].stamp.day, 1);
}

// --- advisory locks --------------------------------------------------------------------

// Two opens of one file in one process hold separate locks, as two runs would.
TEST_F(PosixFileSystemTest, ALockKeepsOutASecondUntilItsHolderLetsGo) {
  // The lock file is not made beforehand: the first lockFile call creates it, in the program's
  // spelling.
  useDrives("C=" + root.string());
  fs::create_directories(root / "DATA");
  const std::string path = "C:\\DATA\\MELDITOR.LCK";
  using std::chrono::milliseconds;

  std::unique_ptr<FileLock> first;
  ASSERT_TRUE(files.lockFile(path, 0, &first).ok());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(fs::is_regular_file(root / "DATA" / "MELDITOR.LCK"));

  // Held: no second lock at once, nor after a wait, which lasts its whole time on the
  // clock, the pauses between tries growing and the last one cut to the end of the wait.
  std::unique_ptr<FileLock> second;
  // The other spelling must reach the same file, or both callers would get a lock. A lock held
  // elsewhere is not an error: the status is ok and the pointer stays null, so callers must test
  // the pointer.
  ASSERT_TRUE(files.lockFile("c:\\data\\melditor.lck", 0, &second).ok());
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(clock.sleeps.empty());
  ASSERT_TRUE(files.lockFile(path, 300, &second).ok());
  EXPECT_EQ(second, nullptr);
  // The pauses double from 5 ms: 5 + 10 + 20 + 40 + 80 = 155. The next would be 160, but only 300
  // - 155 = 145 are left, so it is cut to that and the waits add up to exactly the time asked for.
  EXPECT_EQ(clock.steady, milliseconds(300));
  EXPECT_EQ(clock.sleeps, (std::vector<milliseconds>{milliseconds(5), milliseconds(10),
                                                     milliseconds(20), milliseconds(40),
                                                     milliseconds(80), milliseconds(145)}));

  // Let go during a wait (in its third pause): the waiter takes it at the next try, long
  // before its time is up.
  clock.sleeps.clear();
  // Plays the other run letting go while this one waits. The count must start from the list
  // cleared just above, so that the third entry is the 20 ms pause; the next try then succeeds
  // after 35 ms of the 20000 allowed.
  clock.duringSleep = [&] {
    if (clock.sleeps.size() == 3) first.reset();
  };
  ASSERT_TRUE(files.lockFile(path, 20000, &second).ok());
  // Removed once its wait is over: the hook holds references to this test's local variables and
  // must not act on later pauses.
  clock.duringSleep = {};
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(clock.sleeps, (std::vector<milliseconds>{milliseconds(5), milliseconds(10),
                                                     milliseconds(20)}));

  // The file stays, empty, after its last lock is gone; a lock file the user may only
  // read locks as well.
  second.reset();
  // Locking opens the file for reading only, so a missing write bit does not stand in the way.
  // This is unlike the read-only rule for ordinary read and write opens.
  setMode("DATA/MELDITOR.LCK", fs::perms::owner_read);
  ASSERT_TRUE(files.lockFile(path, 0, &first).ok());
  EXPECT_NE(first, nullptr);
  first.reset();
  EXPECT_EQ(fs::file_size(root / "DATA" / "MELDITOR.LCK"), 0u);
  // Exactly one entry: neither the other spellings nor the waiting left a second file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "DATA"), fs::directory_iterator()), 1);

  // No directory to hold it: path not found.
  EXPECT_EQ(files.lockFile("C:\\GONE\\MELDITOR.LCK", 0, &first).code, DosError::kPathNotFound);
}

// --- volume labels ---------------------------------------------------------------------

TEST_F(PosixFileSystemTest, DriveLabelComesInDosForm) {
  // The 11 characters of GAMESDISK01 are split as 8 + 3 with a dot, giving GAMESDIS.K01. EIGHTCHR
  // has nothing beyond the eighth character and so gets no dot, and the label "cd 1" shows that
  // letter case and blanks are kept.
  useDrives("D=" + root.string() + "|GAMESDISK01;E=" + root.string() +
            "|EIGHTCHR;G=" + root.string() + "|cd 1");
  EXPECT_EQ(files.volumeLabel("D:\\"), "GAMESDIS.K01");
  // No UTIL directory is made here, so the label must follow from the drive letter alone.
  EXPECT_EQ(files.volumeLabel("d:\\UTIL\\"), "GAMESDIS.K01");
  EXPECT_EQ(files.volumeLabel("E:\\"), "EIGHTCHR");
  EXPECT_EQ(files.volumeLabel("G:\\"), "cd 1");
  EXPECT_EQ(files.volumeLabel("H:\\"), std::nullopt);
}

}  // namespace

// --- the run's own directories and files other programs made ---------------------------

TEST_F(PosixFileSystemTest, PrivateDirectoryIsNewOwnerOnlyAndUnguessable) {
  // The parent is found under either letter case and either separator. The name comes back alone,
  // without the parent: MLD and six more characters, and two calls in a row must not give the same
  // one.
  fs::create_directories(root / "Temp");
  std::string first, second;
  ASSERT_TRUE(files.createPrivateDirectory("TEMP\\", &first).ok());
  ASSERT_TRUE(files.createPrivateDirectory("temp/", &second).ok());
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind("MLD", 0), 0u);
  EXPECT_EQ(first.size(), 9u);
  fs::path made = root / "Temp" / first;
  EXPECT_TRUE(fs::is_directory(made));
  // Compared for equality, so that any right left to the group or to others fails the test, not
  // just a missing right of the owner.
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);

  std::string name;
  EXPECT_EQ(files.createPrivateDirectory("NOWHERE\\", &name).code, DosError::kPathNotFound);
  EXPECT_TRUE(name.empty());
}

TEST_F(PosixFileSystemTest, RemovedTreeTakesItsContentsAndNothingALinkPointsAt) {
  write("SECRET.TXT", "keep me");
  write("TMP/RUN/FILE_ID.DIZ", "x");
  write("TMP/RUN/SUB/DEEP.TXT", "y");
  fs::create_symlink(root / "SECRET.TXT", root / "TMP/RUN/LINK");
  fs::create_directory_symlink(root, root / "TMP/RUN/UP");
  // Without the write bit on SUB an ordinary user cannot delete DEEP.TXT inside it, so the removal
  // has to give itself that right before it goes in.
  setMode("TMP/RUN/SUB", fs::perms::owner_read | fs::perms::owner_exec);

  // Emptying keeps the directory itself, while removeDirectoryTree further down takes it too. The
  // name stops at RUN in both cases and the parent TMP stays.
  ASSERT_TRUE(files.emptyDirectory("TMP\\RUN\\").ok());
  EXPECT_TRUE(fs::is_directory(root / "TMP/RUN"));
  EXPECT_TRUE(fs::is_empty(root / "TMP/RUN"));
  EXPECT_EQ(read("SECRET.TXT"), "keep me");

  write("TMP/RUN/AGAIN.TXT", "z");
  ASSERT_TRUE(files.removeDirectoryTree("TMP\\RUN").ok());
  EXPECT_FALSE(fs::exists(root / "TMP/RUN"));
  EXPECT_TRUE(fs::exists(root / "TMP"));
  EXPECT_EQ(files.removeDirectoryTree("TMP\\RUN").code, DosError::kPathNotFound);
}

TEST_F(PosixFileSystemTest, RemovedDirectoryIsLookedUpAfreshAfterwards) {
  write("TMP/RUN/A.TXT", "a");
  std::unique_ptr<File> file;
  // This open is what makes the file system remember the host spelling TMP/RUN; without it the
  // rest of the test would prove nothing.
  ASSERT_TRUE(files.open("TMP\\RUN\\A.TXT", OpenMode::kRead, &file).ok());
  file.reset();
  ASSERT_TRUE(files.removeDirectoryTree("TMP\\RUN\\").ok());
  // Made again in another spelling: the old spelling must not be remembered.
  write("TMP/run/A.TXT", "b");
  ASSERT_TRUE(files.open("TMP\\RUN\\A.TXT", OpenMode::kRead, &file).ok());
  std::array<std::uint8_t, 4> buffer = {};
  std::size_t got = 0;
  ASSERT_TRUE(file->readAt(0, buffer, &got).ok());
  EXPECT_EQ(buffer[0], 'b');
}

// The entries of one list share their directory: once it has been resolved from the
// looked-up directories alone it is taken as it is, but never past a change the
// program made, and never for a directory that was not there when looked at.
TEST_F(PosixFileSystemTest, ADirectoryPartSharedByEntriesFollowsChangesToIt) {
  using Kind = NameFacts::Kind;
  write("Area/one.zip", "1");
  write("Area/two.zip", "2");
  write("Area/Sub/three.zip", "3");
  // The first round looks the directories up on the host and the second can answer from what was
  // remembered. Both must agree, and moving between AREA, its subdirectory and a missing name must
  // not leave the wrong directory in use.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(files.nameFacts("AREA\\ONE.ZIP").kind, Kind::kFile);
    EXPECT_EQ(files.nameFacts("area\\two.zip").kind, Kind::kFile);
    EXPECT_EQ(files.nameFacts("AREA\\SUB\\THREE.ZIP").kind, Kind::kFile);
    EXPECT_EQ(files.nameFacts("AREA\\NONE.ZIP").kind, Kind::kNothing);
  }
  std::string spelled;
  ASSERT_TRUE(files.hostPath("AREA\\TWO.ZIP", &spelled).ok());
  EXPECT_EQ(spelled, host("Area/two.zip"));

  // Removed by the program and made again in another spelling.
  ASSERT_TRUE(files.removeDirectoryTree("AREA\\").ok());
  // Made again without its subdirectory, so the look for THREE.ZIP below also shows that the
  // spelling of Area/Sub was dropped together with that of its parent.
  write("AREA/one.zip", "1");
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(files.nameFacts("AREA\\ONE.ZIP").kind, Kind::kFile);
    EXPECT_EQ(files.nameFacts("area\\one.zip").kind, Kind::kFile);
    EXPECT_EQ(files.nameFacts("AREA\\SUB\\THREE.ZIP").kind, Kind::kNothing);
  }
  ASSERT_TRUE(files.hostPath("AREA\\ONE.ZIP", &spelled).ok());
  EXPECT_EQ(spelled, host("AREA/one.zip"));

  // Not there when first looked at, then made by another program.
  EXPECT_EQ(files.nameFacts("LATER\\X.ZIP").kind, Kind::kNothing);
  // The second miss comes from a directory already looked for once. If the missing directory had
  // been remembered under the program's spelling, the file made next in "later" would not be
  // found.
  EXPECT_EQ(files.nameFacts("LATER\\Y.ZIP").kind, Kind::kNothing);
  write("later/x.zip", "x");
  EXPECT_EQ(files.nameFacts("LATER\\X.ZIP").kind, Kind::kFile);
}

// The no-link modes judge the name itself: a link is refused even though it leads to a good
// regular file, and a directory is refused too. A missing name still gives file not found, so
// callers can tell it from a refusal.
TEST_F(PosixFileSystemTest, NoLinkOpenTakesOnlyARegularFileOfThatName) {
  write("REAL.DIZ", "real");
  fs::create_symlink(root / "REAL.DIZ", root / "LINK.DIZ");
  fs::create_directory(root / "DIR.DIZ");
  std::unique_ptr<File> file;
  for (OpenMode mode : {OpenMode::kReadNoLink, OpenMode::kReadWriteNoLink}) {
    EXPECT_TRUE(files.open("REAL.DIZ", mode, &file).ok());
    EXPECT_EQ(files.open("LINK.DIZ", mode, &file).code, DosError::kAccessDenied);
    EXPECT_EQ(files.open("DIR.DIZ", mode, &file).code, DosError::kAccessDenied);
    EXPECT_EQ(files.open("NONE.DIZ", mode, &file).code, DosError::kFileNotFound);
  }
  // The ordinary modes still follow links.
  EXPECT_TRUE(files.open("LINK.DIZ", OpenMode::kReadWrite, &file).ok());
  // The read-only rule holds for the no-link modes as well; only the write mode is refused here.
  setMode("REAL.DIZ", fs::perms::owner_read);
  EXPECT_EQ(files.open("REAL.DIZ", OpenMode::kReadWriteNoLink, &file).code,
            DosError::kAccessDenied);
}

// --- the directory index -------------------------------------------------------------

TEST_F(PosixFileSystemTest, OtherSpellingsAreFoundThroughTheIndexAndFollowChanges) {
  write("FILES/lower.zip", "l");
  // The two spellings differ first at the second letter: 'I' (0x49) sorts before 'i' (0x69), so
  // MIXED.zip is picked when neither is spelled exactly.
  write("FILES/Mixed.ZIP", "m1");
  write("FILES/MIXED.zip", "m2");
  EXPECT_EQ(namesFound("FILES\\LOWER.ZIP"), std::vector<std::string>{"lower.zip"});
  // Of several spellings the first in byte order is taken, the exact one before all.
  EXPECT_EQ(namesFound("FILES\\mixed.zip"), std::vector<std::string>{"MIXED.zip"});
  EXPECT_EQ(namesFound("FILES\\Mixed.ZIP"), std::vector<std::string>{"Mixed.ZIP"});
  // This miss comes before the file is made on purpose: the answer that the name is absent must
  // not outlive the change.
  EXPECT_TRUE(namesFound("FILES\\NONE.ZIP").empty());

  // Another program adds and removes names: the next lookup sees it.
  write("FILES/none.zip", "n");
  EXPECT_EQ(namesFound("FILES\\NONE.ZIP"), std::vector<std::string>{"none.zip"});
  fs::remove(root / "FILES/lower.zip");
  EXPECT_TRUE(namesFound("FILES\\LOWER.ZIP").empty());

  // The program's own create and delete keep the index right.
  std::unique_ptr<File> file;
  ASSERT_TRUE(files.create("FILES\\NEW.ZIP", CreateMode::kExclusive, &file).ok());
  file.reset();
  // Asked in another spelling than the one created, so the answer has to come through the case
  // lookup and not from an exact hit on the host.
  EXPECT_EQ(namesFound("FILES\\new.zip"), std::vector<std::string>{"NEW.ZIP"});
  ASSERT_TRUE(files.remove("FILES\\none.ZIP").ok());
  EXPECT_TRUE(namesFound("FILES\\NONE.ZIP").empty());
  EXPECT_FALSE(fs::exists(root / "FILES/none.zip"));
  ASSERT_TRUE(files.open("files\\new.zip", OpenMode::kReadWrite, &file).ok());
}

TEST_F(PosixFileSystemTest, DirectoryReplacedUnderTheSameNameIsReadAfresh) {
  write("FILES/old.zip", "o");
  EXPECT_EQ(namesFound("FILES\\OLD.ZIP"), std::vector<std::string>{"old.zip"});
  // The old directory lives on under another name, with its contents unchanged. An index tied to
  // the path alone would keep answering with old.zip.
  fs::rename(root / "FILES", root / "GONE");
  write("FILES/fresh.zip", "f");
  EXPECT_TRUE(namesFound("FILES\\OLD.ZIP").empty());
  EXPECT_EQ(namesFound("FILES\\FRESH.ZIP"), std::vector<std::string>{"fresh.zip"});
}

// Must agree with a real read and write open for each kind of name while opening nothing. A
// missing drive gives false like any other failure, as there is no status to carry a reason.
TEST_F(PosixFileSystemTest, PresenceTestIsTheReadWriteOpenWithoutOpening) {
  write("FILES/here.zip", "h");
  write("FILES/RO.ZIP", "r");
  setMode("FILES/RO.ZIP", fs::perms::owner_read);
  fs::create_directories(root / "FILES/DIR.ZIP");
  EXPECT_TRUE(files.opensForReadWrite("FILES\\HERE.ZIP"));
  EXPECT_TRUE(files.opensForReadWrite("files/here.zip"));
  EXPECT_FALSE(files.opensForReadWrite("FILES\\RO.ZIP"));
  EXPECT_FALSE(files.opensForReadWrite("FILES\\DIR.ZIP"));
  EXPECT_FALSE(files.opensForReadWrite("FILES\\NONE.ZIP"));
  EXPECT_FALSE(files.opensForReadWrite("Q:\\NODRIVE.ZIP"));
}

TEST_F(PosixFileSystemTest, IndexThatTakesOverAfterTheFirstSearchesFollowsChangesToo) {
  write("FILES/lower.zip", "l");
  // Last changed well before, as a sysop's directory is: a change now shows in its time.
  fs::last_write_time(root / "FILES", fs::last_write_time(root / "FILES") - std::chrono::seconds(10));
  // Twenty different missing names, so that no answer can be a repeated one and the directory is
  // searched often enough to get past the first searches, which may be handled differently from
  // later ones.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(namesFound("FILES\\MISS" + std::to_string(i) + ".ZIP").empty());
  EXPECT_EQ(namesFound("FILES\\LOWER.ZIP"), std::vector<std::string>{"lower.zip"});
  std::unique_ptr<File> file;
  // The program's own create and delete change the directory's time as well. The checks that
  // follow make sure the index takes in both changes, the added name and the removed one.
  ASSERT_TRUE(files.create("FILES\\NEW.ZIP", CreateMode::kExclusive, &file).ok());
  file.reset();
  EXPECT_EQ(namesFound("FILES\\new.zip"), std::vector<std::string>{"NEW.ZIP"});
  ASSERT_TRUE(files.remove("FILES\\LOWER.ZIP").ok());
  EXPECT_TRUE(namesFound("FILES\\LOWER.ZIP").empty());
  // Another program's file, stamped a clock tick after the program's own change (a host
  // that stamps coarse times gives both changes one time within a tick).
  const fs::file_time_type ownChange = fs::last_write_time(root / "FILES");
  write("FILES/other.zip", "o");
  fs::last_write_time(root / "FILES", ownChange + std::chrono::milliseconds(25));
  EXPECT_EQ(namesFound("FILES\\OTHER.ZIP"), std::vector<std::string>{"other.zip"});
}

// --- names that hold no regular file ---------------------------------------------------

enum class SpecialKind { kFifo, kSocket, kDirectory };

// The name serves as the suffix of the gtest case, so it may hold only letters and digits and must
// differ between cases.
struct SpecialCase {
  const char* name;
  SpecialKind kind;
};

// gtest finds this through the argument's type and uses it when it prints a parameter; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.name; }

class PosixSpecialFiles : public PosixFileSystemTest,
                          public testing::WithParamInterface<SpecialCase> {
 protected:
  // Makes the special file at relative; false when the host cannot make one.
  bool make(const std::string& relative) {
    const std::string at = host(relative);
    switch (GetParam().kind) {
      case SpecialKind::kFifo:
        return ::mkfifo(at.c_str(), 0644) == 0;
      case SpecialKind::kSocket: {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // The path must leave room for a closing zero in sun_path, so a length equal to the array
        // is already too long. The zeroed address supplies that zero after the copy.
        if (fd < 0 || at.size() >= sizeof(address.sun_path)) return false;
        std::copy(at.begin(), at.end(), address.sun_path);
        // Binding is what makes the name in the directory. The name stays after the descriptor is
        // closed, so the test meets a socket file that nobody listens on.
        bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        return bound;
      }
      case SpecialKind::kDirectory:
        return fs::create_directory(root / relative);
    }
    return false;
  }
};

// A plain blocking open of a FIFO for reading waits until a writer comes, so a wrong open would
// hang here instead of failing. The kind of file has to be found out without waiting.
TEST_P(PosixSpecialFiles, EveryOpenCreateAndRenameOntoThemIsAccessDeniedAtOnce) {
  ASSERT_TRUE(make("X.DAT"));
  write("SOURCE.DAT", "bytes");
  std::unique_ptr<File> file;
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite, OpenMode::kReadNoLink,
                        OpenMode::kReadWriteNoLink}) {
    EXPECT_EQ(files.open("X.DAT", mode, &file).code, DosError::kAccessDenied);
  }
  EXPECT_EQ(files.create("X.DAT", CreateMode::kTruncate, &file).code, DosError::kAccessDenied);
  EXPECT_EQ(files.create("X.DAT", CreateMode::kExclusive, &file).code, DosError::kAccessDenied);
  EXPECT_EQ(files.probeCreate("X.DAT", CreateMode::kTruncate).code, DosError::kAccessDenied);
  // rename(2) would put the file in place of a FIFO or a socket without complaint, so the refusal
  // must come from a look at the target first. The source must keep its content.
  EXPECT_EQ(files.rename("SOURCE.DAT", "X.DAT").code, DosError::kAccessDenied);
  EXPECT_EQ(read("SOURCE.DAT"), "bytes");
  EXPECT_FALSE(files.opensForReadWrite("X.DAT"));
  EXPECT_EQ(namesFound("*.DAT"), std::vector<std::string>{"SOURCE.DAT"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, PosixSpecialFiles,
                         testing::Values(SpecialCase{"Fifo", SpecialKind::kFifo},
                                         SpecialCase{"Socket", SpecialKind::kSocket},
                                         SpecialCase{"Directory", SpecialKind::kDirectory}),
                         [](const testing::TestParamInfo<SpecialCase>& c) { return c.param.name; });

// An absolute host path needs no drive, so a program could name a device this way. Devices are
// refused like the other names that hold no regular file.
TEST_F(PosixFileSystemTest, ADeviceOpensAsAccessDenied) {
  std::unique_ptr<File> file;
  EXPECT_EQ(files.open("/dev/null", OpenMode::kRead, &file).code, DosError::kAccessDenied);
  EXPECT_EQ(files.open("/dev/zero", OpenMode::kReadWrite, &file).code, DosError::kAccessDenied);
}

TEST_F(PosixFileSystemTest, AFileOpenedWithoutBlockingReadsAndWritesWholeBlocks) {
  write("A.DAT", "");
  std::unique_ptr<File> file;
  ASSERT_TRUE(files.open("A.DAT", OpenMode::kReadWrite, &file).ok());
  std::size_t put = 0;
  ASSERT_TRUE(file->writeAt(0, textBytes("record"), &put).ok());
  EXPECT_EQ(put, 6u);
  // Read while the file is still open, so it also shows that writeAt holds nothing back until the
  // close.
  EXPECT_EQ(read("A.DAT"), "record");
}

// --- what a create would meet ----------------------------------------------------------

struct ProbeCase {
  const char* name;
  const char* path;
  CreateMode mode;
  // The probe's status code, with DosError::kNone meaning that the create would go through.
  std::uint16_t expected;
};

void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

class PosixProbeCreate : public PosixFileSystemTest,
                         public testing::WithParamInterface<ProbeCase> {};

TEST_P(PosixProbeCreate, TellsWhatTheCreateWouldMeetAndMakesNothing) {
  write("AREA/OLD.DAT", "old");
  write("AREA/LOCKED.DAT", "locked");
  setMode("AREA/LOCKED.DAT", fs::perms::owner_read);
  // The target does not exist, so the answer depends on whether the name or what it leads to is
  // looked at.
  fs::create_symlink(root / "AREA/NOWHERE", root / "AREA/DANGLING.DAT");
  // Counts the entries before the probe. A create through the dangling link would add NOWHERE to
  // this same directory, so that would show in the count too.
  const auto before = std::distance(fs::directory_iterator(root / "AREA"), {});

  EXPECT_EQ(files.probeCreate(GetParam().path, GetParam().mode).code, GetParam().expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "AREA"), {}), before);
  EXPECT_EQ(read("AREA/OLD.DAT"), "old");
}

// An exclusive create needs a free name, and a dangling link already takes it: access denied. A
// truncating create follows the link and finds nothing behind it: file not found. For OLD.DAT the
// mode alone decides between success and access denied.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosixProbeCreate,
    testing::Values(
        ProbeCase{"NewName", "AREA/NEW.DAT", CreateMode::kExclusive, DosError::kNone},
        ProbeCase{"ExistingFileIsCut", "AREA/OLD.DAT", CreateMode::kTruncate, DosError::kNone},
        ProbeCase{"ExistingFileIsTaken", "AREA/OLD.DAT", CreateMode::kExclusive,
                  DosError::kAccessDenied},
        ProbeCase{"ReadOnlyFile", "AREA/LOCKED.DAT", CreateMode::kTruncate,
                  DosError::kAccessDenied},
        ProbeCase{"DanglingLinkIsTaken", "AREA/DANGLING.DAT", CreateMode::kExclusive,
                  DosError::kAccessDenied},
        ProbeCase{"DanglingLinkLeadsNowhere", "AREA/DANGLING.DAT", CreateMode::kTruncate,
                  DosError::kFileNotFound},
        ProbeCase{"MissingDirectory", "GONE/NEW.DAT", CreateMode::kTruncate,
                  DosError::kPathNotFound}),
    [](const testing::TestParamInfo<ProbeCase>& c) { return c.param.name; });

// Two directories on one filesystem must give equal volume values, which lets a caller see that
// they draw on the same free space and must not be counted twice. A missing directory is an error,
// not zero bytes free.
TEST_F(PosixFileSystemTest, FreeSpaceIsTheDisksAndOneVolumeForOneFilesystem) {
  fs::create_directories(root / "A");
  fs::create_directories(root / "B");
  FreeSpace a, b;
  ASSERT_TRUE(files.freeSpace("A", &a).ok());
  ASSERT_TRUE(files.freeSpace("B", &b).ok());
  EXPECT_EQ(a.volume, b.volume);
  EXPECT_GT(a.blockBytes, 0u);
  EXPECT_GT(a.freeBytes, 0u);
  EXPECT_EQ(files.freeSpace("GONE", &a).code, DosError::kPathNotFound);
}

namespace {

// The one look at a name tells what the separate calls tell of it, case by case.
TEST_F(PosixFileSystemTest, NameFactsTellWhatTheDirectoryPresenceSearchAndFactsCallsTell) {
  write("AREA/FILE.ZIP", "12345");
  write("AREA/RO.ZIP", "ro");
  setMode("AREA/RO.ZIP", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  write("AREA/.HID", "hidden");
  write("AREA/lower.zip", "lower case");
  fs::create_directories(root / "AREA/SUBDIR");
  fs::create_symlink(root / "AREA/FILE.ZIP", root / "AREA/LINK.ZIP");
  fs::create_symlink(root / "AREA/NOWHERE", root / "AREA/DANGLING.ZIP");
  fs::create_symlink(root / "AREA/SUBDIR", root / "AREA/DIRLINK");
  ASSERT_EQ(::mkfifo(host("AREA/PIPE").c_str(), 0644), 0);
  using Kind = NameFacts::Kind;
  struct Case {
    const char* name;
    Kind kind;
    bool readOnly;
    bool opens;
    bool searchable;
  };
  // The columns vary independently: RO.ZIP can be found by a search but not opened for writing,
  // and .HID is the reverse. Links are judged by their target, so a link to a directory is a
  // directory and a dangling one is nothing.
  const Case cases[] = {
      {"FILE.ZIP", Kind::kFile, false, true, true},
      {"RO.ZIP", Kind::kFile, true, false, true},
      {".HID", Kind::kFile, false, true, false},
      {"LOWER.ZIP", Kind::kFile, false, true, true},
      {"LINK.ZIP", Kind::kFile, false, true, true},
      {"SUBDIR", Kind::kDirectory, false, false, false},
      {"subdir", Kind::kDirectory, false, false, false},
      {"DIRLINK", Kind::kDirectory, false, false, false},
      {"PIPE", Kind::kOther, false, false, false},
      {"DANGLING.ZIP", Kind::kNothing, false, false, false},
      {"MISSING.ZIP", Kind::kNothing, false, false, false},
      {"NODIR/X.ZIP", Kind::kNothing, false, false, false},
  };
  for (const Case& c : cases) {
    const std::string path = host("AREA/") + c.name;
    const NameFacts looked = files.nameFacts(path);
    // The qualified call skips the override and runs the base class version on the same object, so
    // both answers describe the same disk state.
    const NameFacts composed = files.FileSystem::nameFacts(path);
    EXPECT_EQ(looked.kind, c.kind) << c.name;
    EXPECT_EQ(looked.readOnly, c.readOnly) << c.name;
    EXPECT_EQ(looked.opensForReadWrite, c.opens) << c.name;
    EXPECT_EQ(looked.searchable, c.searchable) << c.name;
    EXPECT_EQ(composed.kind, looked.kind) << c.name;
    EXPECT_EQ(composed.opensForReadWrite, looked.opensForReadWrite) << c.name;
    EXPECT_EQ(composed.searchable, looked.searchable) << c.name;
    // Size and stamp are compared only for names a search would list; for the others the two
    // versions need to agree only on kind and flags.
    if (!looked.searchable) continue;
    EXPECT_EQ(looked.sizeBytes, composed.sizeBytes) << c.name;
    EXPECT_EQ(looked.stamp.year, composed.stamp.year) << c.name;
    EXPECT_EQ(looked.stamp.second, composed.stamp.second) << c.name;
    EXPECT_EQ(looked.stamp.minute, composed.stamp.minute) << c.name;
  }
}

}  // namespace
