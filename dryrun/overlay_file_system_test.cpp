/*
 * Runs an OverlayFileSystem over a real folder tree and checks two sides of it: what the run sees
 * through the overlay, and that the disk keeps its bytes, modes and times. Calls go from a test to
 * the overlay, from there to GuardedDisk, which notes attempts to change anything, and on to the
 * test host's files. Tests set up the disk with the host's own helpers, which go round the
 * overlay, take a snapshot, make their changes through the overlay and compare again. The
 * fixture's TearDown then requires that no change and no write reached the disk, so a test that
 * changes it on purpose has to clear the records first.
 */
#include "dryrun/overlay_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"

namespace fs = std::filesystem;

namespace {

// Demands that the file takes the whole text in one call. The assertions are fatal but leave only
// this helper, so the calling test goes on after a failure.
void put(File& file, std::uint64_t offset, std::string_view text) {
  std::size_t taken = 0;
  ASSERT_TRUE(file.writeAt(offset, textBytes(text), &taken).ok());
  ASSERT_EQ(taken, text.size());
}

// The whole file, read one byte beyond its size.
std::string readAll(File& file) {
  std::uint64_t size = 0;
  EXPECT_TRUE(file.size(&size).ok());
  // The spare byte checks size() against the data: for a file of 6 bytes the buffer holds 7, and a
  // file that reports too small a size shows up as one byte too many in the result.
  std::string bytes(size + 1, '\0');
  std::size_t got = 0;
  EXPECT_TRUE(
      file.readAt(0, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()}, &got).ok());
  // Cut to what was really read, so a read that ends early gives a shorter string instead of
  // trailing zero bytes.
  bytes.resize(got);
  return bytes;
}

// Fields are written without leading zeros, so three minutes past two reads 14:3 in the expected
// texts.
std::string stampText(const DosStamp& stamp) {
  std::ostringstream text;
  text << stamp.year << '-' << stamp.month << '-' << stamp.day << ' ' << stamp.hour << ':'
       << stamp.minute << ':' << stamp.second;
  return text.str();
}

// Everything on disk below a folder, entry by entry: its kind, mode, time and bytes.
std::map<std::string, std::string> diskState(const fs::path& root) {
  // Keyed by relative path and kept sorted, so two snapshots compare equal whatever order the
  // directory iterator returns the entries in.
  std::map<std::string, std::string> state;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    // The link itself is examined, not what it points to; otherwise a link swapped for a copy of
    // its target would go unnoticed.
    fs::file_status status = fs::symlink_status(entry.path());
    std::ostringstream facts;
    facts << static_cast<int>(status.type()) << ' ' << static_cast<unsigned>(status.permissions());
    if (status.type() == fs::file_type::symlink) {
      // A link is recorded by its target text. Asking for its write time would follow the link,
      // and that throws when the target does not exist, as with the dangling links some tests
      // create.
      facts << " -> " << fs::read_symlink(entry.path()).string();
    } else {
      // The time goes in as raw clock ticks, so a file rewritten with the same bytes still differs
      // from its earlier snapshot.
      facts << ' ' << fs::last_write_time(entry.path()).time_since_epoch().count();
    }
    if (status.type() == fs::file_type::regular) {
      std::ifstream in(entry.path(), std::ios::binary);
      // An empty file inserts nothing and sets the stream's fail bit. This has to stay the last
      // insertion, since later ones would be dropped.
      facts << ' ' << in.rdbuf();
    }
    state[fs::relative(entry.path(), root).string()] = facts.str();
  }
  return state;
}

// The disk under the overlay: records every call that could change it, besides the reads
// and writes through its files that the spy records.
class GuardedDisk : public FaultingFileSystem {
 public:
  using FaultingFileSystem::FaultingFileSystem;

  // One entry for each attempt, in call order, as the operation, a space and the path. It is noted
  // before the call is passed on, so an attempt the disk refuses counts too.
  std::vector<std::string> changes = {};

  Status open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) override {
    // Opening for reading changes nothing and goes unnoted. A read-write open is noted even if
    // nothing is written after it, so the overlay has to open a disk file for reading even when
    // the run asks to write.
    if (mode == OpenMode::kReadWrite || mode == OpenMode::kReadWriteNoLink) note("open", path);
    return FaultingFileSystem::open(path, mode, file);
  }
  Status create(std::string_view path, CreateMode mode, std::unique_ptr<File>* file) override {
    note("create", path);
    return FaultingFileSystem::create(path, mode, file);
  }
  Status remove(std::string_view path) override {
    note("remove", path);
    return FaultingFileSystem::remove(path);
  }
  Status rename(std::string_view from, std::string_view to) override {
    // Only the new name is kept in the record.
    note("rename", to);
    return FaultingFileSystem::rename(from, to);
  }
  Status removeDirectoryTree(std::string_view path) override {
    note("rmdir", path);
    return FaultingFileSystem::removeDirectoryTree(path);
  }
  Status emptyDirectory(std::string_view path) override {
    note("empty", path);
    return FaultingFileSystem::emptyDirectory(path);
  }
  // With freeBlocks set, the disk has that many blocks of 4096 bytes left.
  Status freeSpace(std::string_view directory, FreeSpace* out) override {
    if (!freeBlocks) return FaultingFileSystem::freeSpace(directory, out);
    *out = FreeSpace{*freeBlocks * 4096, 4096, 1};
    return Status::success();
  }

  // This figure stays put while the run writes, because nothing reaches the disk. The overlay
  // therefore has to keep its own account of the room the run has taken and given back.
  std::optional<std::uint64_t> freeBlocks = {};

 private:
  void note(const char* operation, std::string_view path) {
    changes.push_back(std::string(operation) + " " + std::string(path));
  }
};

// Holds the host, the recording disk and the overlay for one test, with helpers that reach files
// through the overlay only.
class OverlayTest : public testing::Test {
 protected:
  OverlayTest() {
    // The folder has to exist on disk beforehand: creating a file in a missing directory is
    // refused with 3.
    fs::create_directories(test.root() / "AREA");
    // Makes the test's root folder drive C, so the file written as AREA/X on the host is C:\AREA\X
    // to the overlay. No other drive is set, which the refusal case on drive Q relies on.
    test.setDrives("C=@/");
  }
  void TearDown() override {
    // The check at the heart of the fixture, run after each test. It catches a change that was
    // later undone, or one that was refused, which comparing snapshots would miss.
    EXPECT_EQ(disk.changes, std::vector<std::string>{});
    EXPECT_EQ(disk.count("write", ""), 0);
  }

  // A failed open is reported without stopping the test, since a fatal assertion cannot be used in
  // a function that returns a value. When the result is not kept, the file closes at the end of
  // the calling statement.
  std::unique_ptr<File> opened(std::string_view path, OpenMode mode = OpenMode::kReadWrite) {
    std::unique_ptr<File> file;
    Status status = overlay.open(path, mode, &file);
    EXPECT_TRUE(status.ok()) << path << ": " << status.code;
    return file;
  }
  // Creates with truncation, so a name that already exists is emptied rather than refused. Tests
  // of exclusive creation call the overlay directly.
  std::unique_ptr<File> created(std::string_view path) {
    std::unique_ptr<File> file;
    Status status = overlay.create(path, CreateMode::kTruncate, &file);
    EXPECT_TRUE(status.ok()) << path << ": " << status.code;
    return file;
  }
  // The whole file as the overlay shows it, or the error number of its open.
  std::string contentOf(std::string_view path) {
    // Reads through a fresh open, so it shows what a later reader gets and not what an already
    // open file holds. A refusal comes back as text, such as "error 2" for a missing file, and
    // compares like any content.
    std::unique_ptr<File> file;
    Status status = overlay.open(path, OpenMode::kRead, &file);
    if (!status.ok()) return "error " + std::to_string(status.code);
    return readAll(*file);
  }
  std::vector<DirEntry> found(std::string_view pattern) {
    std::vector<DirEntry> entries;
    Status status = overlay.findFiles(pattern, &entries);
    EXPECT_TRUE(status.ok()) << pattern << ": " << status.code;
    return entries;
  }
  // Keeps the order in which the search returned the entries, so the tests check that order too.
  std::vector<std::string> namesFound(std::string_view pattern) {
    std::vector<std::string> names;
    for (const DirEntry& entry : found(pattern)) names.push_back(entry.name);
    return names;
  }
  std::map<std::string, std::string> diskNow() { return diskState(test.root()); }

  // The declaration order of these three matters: the disk is built from the host's files, and the
  // overlay from the disk and the clock. Destruction runs the other way, so the overlay goes
  // first.
  TestHost test = {};
  GuardedDisk disk{test.host().files};
  OverlayFileSystem overlay{disk, test.clock};
};

// --- the run's writes over the disk's files --------------------------------------------

struct EditCase {
  const char* name;
  std::function<void(File&)> edit;
  // The whole file after the edit; its length is also the size that the search and the facts must
  // report.
  std::string expected;
};

// Gives googletest the case's name to print on a failure; without it the raw bytes of the struct
// would be dumped.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class OverlayEdits : public OverlayTest, public testing::WithParamInterface<EditCase> {};

TEST_P(OverlayEdits, AreSeenByLaterReadsAndSearchesWhileTheDiskKeepsItsBytes) {
  test.writeFile("AREA/FILES.BBS", "abcdef");
  const auto before = diskNow();
  // The opened file is a temporary that closes when this statement ends. The checks below
  // therefore show that the content outlives the last open file.
  GetParam().edit(*opened("C:\\AREA\\FILES.BBS"));

  EXPECT_EQ(contentOf("C:\\AREA\\FILES.BBS"), GetParam().expected);
  std::vector<DirEntry> entries = found("C:\\AREA\\*.BBS");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "FILES.BBS");
  EXPECT_EQ(entries[0].sizeBytes, GetParam().expected.size());
  EXPECT_EQ(stampText(entries[0].stamp), "1996-6-7 14:3:26");  // the clock's, seconds even
  FileFacts facts;
  ASSERT_TRUE(overlay.facts("C:\\AREA\\FILES.BBS", &facts).ok());
  EXPECT_EQ(facts.sizeBytes, GetParam().expected.size());
  EXPECT_EQ(diskNow(), before);
}

// The disk file holds the six bytes "abcdef". Writing "Z" at offset 8 leaves offsets 6 and 7 as
// zero bytes, nine bytes in all; the expected string is built with its length because a plain
// literal would end at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayEdits,
    testing::Values(
        EditCase{"Overwrite", [](File& f) { put(f, 1, "XY"); }, "aXYdef"},
        EditCase{"Append", [](File& f) { put(f, 6, "gh"); }, "abcdefgh"},
        EditCase{"WriteBeyondTheEnd", [](File& f) { put(f, 8, "Z"); },
                 std::string("abcdef\0\0Z", 9)},
        EditCase{"Truncate", [](File& f) { ASSERT_TRUE(f.truncate(2).ok()); }, "ab"},
        EditCase{"TruncateThenWrite",
                 [](File& f) {
                   // Without the truncation the write would cover only the first three bytes and
                   // leave "newdef".
                   ASSERT_TRUE(f.truncate(0).ok());
                   put(f, 0, "new");
                 },
                 "new"}),
    [](const testing::TestParamInfo<EditCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(OverlayTest, CreatedFileLivesInMemoryUntilRemoved) {
  test.writeFile("AREA/A.ZIP", "1");
  test.writeFile("AREA/b.zip", "22");
  test.writeFile("AREA/FILES.BBS", "");
  const auto before = diskNow();
  // The file is closed again by the end of the statement, so what follows depends on the overlay
  // keeping the content under the name.
  put(*created("C:\\AREA\\NEW.IDX"), 0, "idx");

  EXPECT_EQ(contentOf("C:\\AREA\\NEW.IDX"), "idx");
  // The run's file is merged into the disk's names in byte order, where capitals come before small
  // letters: NEW.IDX therefore stands ahead of b.zip.
  EXPECT_EQ(namesFound("C:\\AREA\\*.*"),
            (std::vector<std::string>{"A.ZIP", "FILES.BBS", "NEW.IDX", "b.zip"}));
  EXPECT_EQ(namesFound("C:\\AREA\\*.IDX"), std::vector<std::string>{"NEW.IDX"});
  // The pattern matches without regard to letter case, while the names come back as they are
  // spelled on disk.
  EXPECT_EQ(namesFound("C:\\AREA\\*.ZIP"), (std::vector<std::string>{"A.ZIP", "b.zip"}));
  EXPECT_TRUE(overlay.opensForReadWrite("C:\\AREA\\NEW.IDX"));
  std::unique_ptr<File> again;
  // An exclusive create must refuse a name that exists only in memory, which the disk could not
  // know of.
  EXPECT_EQ(overlay.create("C:\\AREA\\NEW.IDX", CreateMode::kExclusive, &again).code,
            DosError::kAccessDenied);
  EXPECT_EQ(diskNow(), before);

  ASSERT_TRUE(overlay.remove("C:\\AREA\\NEW.IDX").ok());
  // The file was never on disk, so once removed there is nothing beneath for the name to fall back
  // to.
  EXPECT_EQ(contentOf("C:\\AREA\\NEW.IDX"), "error 2");
  EXPECT_EQ(namesFound("C:\\AREA\\*.*"), (std::vector<std::string>{"A.ZIP", "FILES.BBS", "b.zip"}));
  EXPECT_FALSE(overlay.opensForReadWrite("C:\\AREA\\NEW.IDX"));
  EXPECT_EQ(overlay.remove("C:\\AREA\\NEW.IDX").code, DosError::kFileNotFound);
  EXPECT_EQ(diskNow(), before);
}

TEST_F(OverlayTest, RenameMovesContentToTheNewNameInMemoryOnly) {
  test.writeFile("AREA/OLD.ZIP", "disk bytes");
  test.writeFile("AREA/TAKEN.ZIP", "replaced");
  test.writeFile("AREA/RO.ZIP", "kept");
  // The mode is set before the snapshot is taken, so the later comparison covers it as well.
  fs::permissions(test.root() / "AREA/RO.ZIP", fs::perms(0444));
  const auto before = diskNow();
  put(*created("C:\\AREA\\~MLD0001.TMP"), 0, "whole copy");

  // A file the run made takes a name the disk holds; the disk's file is replaced.
  ASSERT_TRUE(overlay.rename("C:\\AREA\\~MLD0001.TMP", "C:\\AREA\\taken.zip").ok());
  EXPECT_EQ(contentOf("C:\\AREA\\TAKEN.ZIP"), "whole copy");
  EXPECT_EQ(contentOf("C:\\AREA\\~MLD0001.TMP"), "error 2");
  // A disk file moves whole; its old name is gone.
  ASSERT_TRUE(overlay.rename("C:\\AREA\\OLD.ZIP", "C:\\AREA\\NEW.ZIP").ok());
  EXPECT_EQ(contentOf("C:\\AREA\\NEW.ZIP"), "disk bytes");
  // Both old names are gone. The rename was given taken.zip, yet the listing shows TAKEN.ZIP: the
  // content takes the place of the disk's file under the spelling the disk has.
  EXPECT_EQ(namesFound("C:\\AREA\\*.*"),
            (std::vector<std::string>{"NEW.ZIP", "RO.ZIP", "TAKEN.ZIP"}));
  // As on the disk: no source is 2, a read-only file under the new name is 5.
  EXPECT_EQ(overlay.rename("C:\\AREA\\OLD.ZIP", "C:\\AREA\\X.ZIP").code,
            DosError::kFileNotFound);
  // The source exists only in the overlay by now, while the read-only target is the disk's. The
  // refusal has to come from the target's mode on disk.
  EXPECT_EQ(overlay.rename("C:\\AREA\\NEW.ZIP", "C:\\AREA\\RO.ZIP").code,
            DosError::kAccessDenied);
  EXPECT_EQ(diskNow(), before);
}

TEST_F(OverlayTest, RemovedDiskFileIsHiddenUntilCreatedAgain) {
  test.writeFile("AREA/OLD.ZIP", "old");
  test.writeFile("AREA/KEEP.ZIP", "keep");
  const auto before = diskNow();
  ASSERT_TRUE(overlay.remove("C:\\AREA\\OLD.ZIP").ok());

  std::unique_ptr<File> file;
  EXPECT_EQ(overlay.open("C:\\AREA\\OLD.ZIP", OpenMode::kRead, &file).code,
            DosError::kFileNotFound);
  // Another letter case must not lead to the file either. OLD.ZIP is still on disk, and a lookup
  // that ignores case there would find it.
  EXPECT_EQ(overlay.open("C:\\AREA\\old.zip", OpenMode::kReadWrite, &file).code,
            DosError::kFileNotFound);
  FileFacts facts;
  EXPECT_EQ(overlay.facts("C:\\AREA\\OLD.ZIP", &facts).code, DosError::kFileNotFound);
  EXPECT_FALSE(overlay.opensForReadWrite("C:\\AREA\\OLD.ZIP"));
  EXPECT_EQ(namesFound("C:\\AREA\\*.ZIP"), std::vector<std::string>{"KEEP.ZIP"});
  // A search that matches nothing succeeds with an empty list, even for one exact name; the helper
  // would report an error status.
  EXPECT_EQ(namesFound("C:\\AREA\\OLD.ZIP"), std::vector<std::string>{});
  EXPECT_EQ(overlay.remove("C:\\AREA\\OLD.ZIP").code, DosError::kFileNotFound);

  // The file closes at once, unwritten. The entry must then show size 0: creating the name again
  // does not bring back the three bytes on disk.
  created("C:\\AREA\\OLD.ZIP");
  std::vector<DirEntry> entries = found("C:\\AREA\\OLD.ZIP");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].sizeBytes, 0u);
  EXPECT_EQ(diskNow(), before);
}

// --- refusals, exactly as the disk's -------------------------------------------------

enum class Call { kOpenRead, kOpenReadNoLink, kOpenReadWrite, kOpenReadWriteNoLink, kCreate,
                  kCreateExclusive, kRemove };

struct RefusalCase {
  Call call;
  const char* path;
  // The DOS error number expected from both file systems: 2 for a missing file, 3 for a missing
  // directory or drive, 5 for access denied.
  std::uint16_t code;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << "call " << static_cast<int>(c.call) << " on " << c.path;
}

class OverlayRefusals : public OverlayTest, public testing::WithParamInterface<RefusalCase> {
 protected:
  // Takes the file system as a parameter, so the very same call can be put to the overlay and to
  // the disk.
  static Status make(FileSystem& files, const RefusalCase& c) {
    std::unique_ptr<File> file;
    switch (c.call) {
      case Call::kOpenRead: return files.open(c.path, OpenMode::kRead, &file);
      case Call::kOpenReadNoLink: return files.open(c.path, OpenMode::kReadNoLink, &file);
      case Call::kOpenReadWrite: return files.open(c.path, OpenMode::kReadWrite, &file);
      case Call::kOpenReadWriteNoLink: return files.open(c.path, OpenMode::kReadWriteNoLink, &file);
      case Call::kCreate: return files.create(c.path, CreateMode::kTruncate, &file);
      case Call::kCreateExclusive: return files.create(c.path, CreateMode::kExclusive, &file);
      case Call::kRemove: return files.remove(c.path);
    }
    return Status::success();
  }
};

TEST_P(OverlayRefusals, GiveTheDisksErrorNumber) {
  test.writeFile("AREA/LOCKED.TXT", "locked");
  fs::permissions(test.root() / "AREA/LOCKED.TXT", fs::perms::owner_read | fs::perms::group_read,
                  fs::perm_options::replace);
  test.writeFile("AREA/FILES.BBS", "files");
  // The link's target is relative, so it resolves inside AREA and does exist. A refusal can then
  // only come from the entry being a link.
  fs::create_symlink("FILES.BBS", test.root() / "AREA/LINK.BBS");
  fs::create_directories(test.root() / "AREA/SUB");
  const auto before = diskNow();

  EXPECT_EQ(make(overlay, GetParam()).code, GetParam().code);
  // Goes to the host's files directly, past the recording disk, so these calls do not count as
  // changes made by the overlay. They are expected to be refused, which is why the snapshot below
  // still holds.
  EXPECT_EQ(make(test.host().files, GetParam()).code, GetParam().code);  // the disk agrees
  EXPECT_EQ(contentOf("C:\\AREA\\LOCKED.TXT"), "locked");
  EXPECT_EQ(diskNow(), before);
}

// A missing name in an existing directory gives 2, while the same name below a missing directory
// gives 3. The exclusive create of files.bbs is refused although the disk spells it FILES.BBS,
// because the two spellings name one file.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayRefusals,
    testing::Values(RefusalCase{Call::kOpenReadWrite, "C:\\AREA\\LOCKED.TXT", 5},
                    RefusalCase{Call::kOpenReadWriteNoLink, "C:\\AREA\\locked.txt", 5},
                    RefusalCase{Call::kOpenReadWrite, "C:\\AREA\\MISSING.TXT", 2},
                    RefusalCase{Call::kOpenRead, "C:\\NODIR\\X.TXT", 3},
                    RefusalCase{Call::kOpenReadWrite, "Q:\\X.TXT", 3},
                    RefusalCase{Call::kOpenReadNoLink, "C:\\AREA\\LINK.BBS", 5},
                    RefusalCase{Call::kOpenReadWriteNoLink, "C:\\AREA\\LINK.BBS", 5},
                    RefusalCase{Call::kOpenReadWrite, "C:\\AREA\\SUB", 5},
                    RefusalCase{Call::kCreate, "C:\\AREA\\LOCKED.TXT", 5},
                    RefusalCase{Call::kCreate, "C:\\AREA\\SUB", 5},
                    RefusalCase{Call::kCreate, "C:\\NODIR\\X.TXT", 3},
                    RefusalCase{Call::kCreateExclusive, "C:\\AREA\\files.bbs", 5},
                    RefusalCase{Call::kRemove, "C:\\AREA\\LOCKED.TXT", 5},
                    RefusalCase{Call::kRemove, "C:\\AREA\\SUB", 5},
                    RefusalCase{Call::kRemove, "C:\\AREA\\MISSING.TXT", 2},
                    RefusalCase{Call::kRemove, "C:\\NODIR\\X.TXT", 3}));

// --- one content per file --------------------------------------------------------------

TEST_F(OverlayTest, OpenFilesOfOneFileShareItsContentAndOutliveItsName) {
  test.writeFile("AREA/AREA1.FB", "0123456789");
  const auto before = diskNow();
  std::unique_ptr<File> reader = opened("C:\\AREA\\AREA1.FB", OpenMode::kRead);
  std::unique_ptr<File> first = opened("C:\\AREA\\AREA1.FB");
  // Opened under another letter case, it still has to share the first one's content; two contents
  // for one file would lose one side's writes.
  std::unique_ptr<File> second = opened("c:\\area\\area1.fb");
  put(*first, 0, "AB");

  EXPECT_EQ(readAll(*second), "AB23456789");
  // This file was opened for reading before anything was written, so it must move from the disk's
  // bytes to the run's as soon as another open file writes.
  EXPECT_EQ(readAll(*reader), "AB23456789");
  EXPECT_EQ(contentOf("C:\\AREA\\area1.fb"), "AB23456789");
  // Offset 10 is the end of the ten bytes, so this write grows the file to 12, and the other open
  // file must report that size.
  put(*second, 10, "XY");
  std::uint64_t size = 0;
  ASSERT_TRUE(first->size(&size).ok());
  EXPECT_EQ(size, 12u);
  EXPECT_TRUE(overlay.sameFile("C:\\AREA\\AREA1.FB", "c:\\area\\area1.fb"));

  // Removal takes away only the name. Open files keep reading and writing the shared content, as
  // with an unlinked file on Unix, and report no links.
  ASSERT_TRUE(overlay.remove("C:\\AREA\\AREA1.FB").ok());
  put(*first, 12, "!");
  EXPECT_EQ(readAll(*second), "AB23456789XY!");
  FileFacts facts;
  ASSERT_TRUE(first->facts(&facts).ok());
  EXPECT_EQ(facts.links, 0u);
  EXPECT_EQ(contentOf("C:\\AREA\\AREA1.FB"), "error 2");
  EXPECT_EQ(namesFound("C:\\AREA\\*.FB"), std::vector<std::string>{});
  EXPECT_EQ(diskNow(), before);
}

TEST_F(OverlayTest, DiskFileRemovedWhileOpenAndUnwrittenStillReads) {
  test.writeFile("AREA/FILES.BBS", "disk");
  std::unique_ptr<File> reader = opened("C:\\AREA\\FILES.BBS", OpenMode::kRead);
  ASSERT_TRUE(overlay.remove("C:\\AREA\\FILES.BBS").ok());
  // The run has written nothing to this file, so the bytes still have to come from the disk's file
  // although the overlay no longer shows its name.
  EXPECT_EQ(readAll(*reader), "disk");
  FileFacts facts;
  ASSERT_TRUE(reader->facts(&facts).ok());
  EXPECT_EQ(facts.links, 0u);
  EXPECT_EQ(contentOf("C:\\AREA\\FILES.BBS"), "error 2");
}

TEST_F(OverlayTest, FactsOfAWrittenFileChangeWithEveryWriteAndKeepItsIdentity) {
  test.writeFile("AREA/FILES.BBS", "disk");
  FileFacts onDisk;
  ASSERT_TRUE(overlay.facts("C:\\AREA\\FILES.BBS", &onDisk).ok());
  std::unique_ptr<File> old = opened("C:\\AREA\\FILES.BBS");
  std::unique_ptr<File> fresh = created("C:\\AREA\\NEW.IDX");

  // The same checks run for a file that began on disk and for one that exists only in memory, as
  // their facts start from different sources.
  for (File* file : {old.get(), fresh.get()}) {
    FileFacts last;
    ASSERT_TRUE(file->facts(&last).ok());
    for (int write = 0; write < 3; ++write) {
      // After the first round neither size, time nor bytes change, so a version built from those
      // alone would look the same. Each write has to alter the facts in some other way.
      put(*file, 0, "x");  // the same byte, the clock standing still
      FileFacts now, byPath;
      ASSERT_TRUE(file->facts(&now).ok());
      ASSERT_TRUE(overlay.facts(file->path(), &byPath).ok());
      // Anyone who compares facts to notice a change depends on this: equal facts must mean that
      // nothing was written in between.
      EXPECT_FALSE(sameVersion(now, last)) << file->path();
      // Facts taken through the open file and through its path have to agree, or the same state
      // would pass for two versions.
      EXPECT_TRUE(sameVersion(now, byPath)) << file->path();
      EXPECT_EQ(now.links, 1u);
      EXPECT_EQ(now.inode, last.inode);
      EXPECT_EQ(now.device, last.device);
      last = now;
    }
  }
  FileFacts oldNow, freshNow;
  ASSERT_TRUE(old->facts(&oldNow).ok());
  ASSERT_TRUE(fresh->facts(&freshNow).ok());
  EXPECT_EQ(oldNow.inode, onDisk.inode);  // a disk file stays the same file when written
  // Device and inode count as a pair. The run's own file may carry a number the disk uses as well,
  // provided the device tells them apart.
  EXPECT_FALSE(oldNow.device == freshNow.device && oldNow.inode == freshNow.inode);
  EXPECT_FALSE(overlay.sameFile("C:\\AREA\\FILES.BBS", "C:\\AREA\\NEW.IDX"));

  // Hour 4, minute 5 and second 59 of this time end up in the stamp. A DOS stamp keeps seconds in
  // steps of two, so 59 becomes 58.
  test.clock.time = {2001, 2, 3, 6, 4, 5, 59, 0};
  put(*fresh, 1, "y");
  std::vector<DirEntry> entries = found("C:\\AREA\\NEW.IDX");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(stampText(entries[0].stamp), "2001-2-3 4:5:58");
}

// --- letter case -----------------------------------------------------------------------

struct SpellingCase {
  const char* name;
  // Since each file's content is its own name, the text a query reads tells which of several
  // spellings it reached.
  std::vector<std::string> diskFiles;  // each holds its own name
  // In order: "+NAME" creates NAME and writes its own spelling into it, "-NAME" removes it.
  std::vector<std::string> steps;
  std::string query;
  std::string hostName;  // the host name the query picks
  std::string content;   // what the query reads
  // What a search of the whole directory returns afterwards, in byte order.
  std::vector<std::string> listed;
};

void PrintTo(const SpellingCase& c, std::ostream* out) { *out << c.name; }

class OverlaySpellings : public OverlayTest, public testing::WithParamInterface<SpellingCase> {};

TEST_P(OverlaySpellings, FollowTheDisksLetterCaseRuleOverTheRunsNames) {
  for (const std::string& name : GetParam().diskFiles) test.writeFile("AREA/" + name, name);
  const auto before = diskNow();
  for (const std::string& step : GetParam().steps) {
    std::string path = "C:\\AREA\\" + step.substr(1);
    if (step[0] == '+') {
      // Writes the spelling the step asked for, which may differ from the name the file ends up
      // under. Created as FILES.BBS over the disk's Files.bbs, the file is listed as Files.bbs and
      // reads FILES.BBS.
      put(*created(path), 0, step.substr(1));
    } else {
      ASSERT_TRUE(overlay.remove(path).ok()) << step;
    }
  }
  const std::string query = "C:\\AREA\\" + GetParam().query;
  std::string host;
  // The host path is given even when no file is left: with NEWFILE.ZIP removed, the padded query
  // still yields that name, while opening it gives 2.
  ASSERT_TRUE(overlay.hostPath(query, &host).ok());
  EXPECT_EQ(host, test.path("AREA/" + GetParam().hostName));
  // In the case that creates README.TXT after removing it, the create finds the disk's readme.txt
  // and writes there. The query then reads "README.TXT" out of the file listed as readme.txt.
  EXPECT_EQ(contentOf(query), GetParam().content);
  EXPECT_EQ(namesFound("C:\\AREA\\*.*"), GetParam().listed);
  EXPECT_EQ(diskNow(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverlaySpellings,
    testing::Values(
        SpellingCase{"RunsFileUnderAnotherSpelling", {}, {"+NEW.IDX"}, "new.idx", "NEW.IDX",
                     "NEW.IDX", {"NEW.IDX"}},
        SpellingCase{"CreateTakesTheDisksSpelling", {"Files.bbs"}, {"+FILES.BBS"}, "files.BBS",
                     "Files.bbs", "FILES.BBS", {"Files.bbs"}},
        SpellingCase{"FirstSpellingInByteOrder", {"files.bbs", "Files.bbs"}, {}, "FILES.BBS",
                     "Files.bbs", "Files.bbs", {"Files.bbs", "files.bbs"}},
        SpellingCase{"ExactSpellingOfTheRunsFileWins", {"Files.bbs", "files.bbs"},
                     {"+files.bbs"}, "files.bbs", "files.bbs", "files.bbs",
                     {"Files.bbs", "files.bbs"}},
        SpellingCase{"DisksFirstSpellingInByteOrderBeatsTheRunsFile", {"Files.bbs", "files.bbs"},
                     {"+files.bbs"}, "FILES.BBS", "Files.bbs", "Files.bbs",
                     {"Files.bbs", "files.bbs"}},
        SpellingCase{"RunsSpellingStandsInForARemovedOne", {"files.bbs"},
                     {"-files.bbs", "+FILES.BBS"}, "files.bbs", "FILES.BBS", "FILES.BBS",
                     {"FILES.BBS"}},
        SpellingCase{"RemovedSpellingLeavesTheNextOne", {"FILES.BBS", "files.bbs"},
                     {"-FILES.BBS"}, "FILES.BBS", "files.bbs", "files.bbs", {"files.bbs"}},
        SpellingCase{"CreateAfterRemovalFindsTheOtherSpelling", {"README.TXT", "readme.txt"},
                     {"-README.TXT", "+README.TXT"}, "README.TXT", "readme.txt", "README.TXT",
                     {"readme.txt"}},
        SpellingCase{"RemovingEverySpellingLeavesNone", {"NEWFILE.ZIP"}, {"-newfile.zip"},
                     "NEWFILE .ZIP", "NEWFILE.ZIP", "error 2", {}},
        SpellingCase{"PaddedNameFindsTheRunsFile", {}, {"+FILE_ID.DIZ"}, "file_id .diz  ",
                     "FILE_ID.DIZ", "FILE_ID.DIZ", {"FILE_ID.DIZ"}}),
    [](const testing::TestParamInfo<SpellingCase>& caseInfo) { return caseInfo.param.name; });

// --- private directories ---------------------------------------------------------------

TEST_F(OverlayTest, PrivateDirectoryIsRealAndTheOnlyOneThatCanBeRemoved) {
  fs::create_directories(test.root() / "TEMP");
  test.writeFile("AREA/FILES.BBS", "files");
  std::string name;
  ASSERT_TRUE(overlay.createPrivateDirectory("C:\\TEMP", &name).ok());
  const std::string inside = "C:\\TEMP\\" + name;
  // A file inside the private directory bypasses memory and is written to disk, where an archiver
  // run as a separate program can work with it.
  put(*created(inside + "\\FILE_ID.DIZ"), 0, "extracted");
  EXPECT_EQ(test.readFile("TEMP/" + name + "/FILE_ID.DIZ"), "extracted");
  EXPECT_EQ(contentOf(inside + "\\file_id.diz"), "extracted");
  EXPECT_EQ(namesFound(inside + "\\*.*"), std::vector<std::string>{"FILE_ID.DIZ"});
  // Taken only now, so that the private directory and its file belong to the state the refusals
  // must leave alone.
  const auto before = diskNow();

  // The last two paths begin with the private directory but climb out of it: two steps up from
  // C:\TEMP\name and down again is C:\AREA. The check must look at the resolved path, as comparing
  // the leading text would let them through.
  for (const std::string& path :
       {std::string("C:\\AREA"), std::string("C:\\TEMP"), std::string("C:\\"),
        inside + "\\..\\..\\AREA", inside + "\\.."}) {
    EXPECT_EQ(overlay.removeDirectoryTree(path).code, DosError::kAccessDenied) << path;
    EXPECT_EQ(overlay.emptyDirectory(path).code, DosError::kAccessDenied) << path;
  }
  EXPECT_EQ(diskNow(), before);

  // Emptying keeps the directory itself; removing the tree, further down, takes it away as well.
  ASSERT_TRUE(overlay.emptyDirectory(inside).ok());
  EXPECT_TRUE(fs::is_empty(test.root() / "TEMP" / name));
  ASSERT_TRUE(overlay.removeDirectoryTree(inside).ok());
  EXPECT_FALSE(test.exists("TEMP/" + name));
  // Once gone, the same name is the disk's again, and refused.
  fs::create_directories(test.root() / "TEMP" / name);
  // The right to remove belongs to the directory the overlay made, not to its name. Removing it
  // has to drop the name from the overlay's list, or a directory somebody else makes there later
  // could be deleted.
  EXPECT_EQ(overlay.removeDirectoryTree(inside).code, DosError::kAccessDenied);
  EXPECT_TRUE(test.exists("TEMP/" + name));

  // Just these three changes may reach the disk. The refused calls are missing from the list,
  // which shows that the overlay turned them down itself without asking the disk.
  EXPECT_EQ(disk.changes, (std::vector<std::string>{"create " + inside + "\\FILE_ID.DIZ",
                                                    "empty " + inside, "rmdir " + inside}));
  // These changes were meant, and so was the write of the extracted file. Both records are
  // emptied, or TearDown would report them.
  disk.changes.clear();
  disk.calls.clear();
}

// --- a whole run's worth of changes ----------------------------------------------------

TEST_F(OverlayTest, SequenceOfChangesLeavesEveryByteOnDisk) {
  test.writeFile("AREA/FILES.BBS", "FOO.ZIP  A file\r\n");
  test.writeFile("AREA/FOO.ZIP", "PK");
  test.writeFile("AREA/OLD.ZIP", "PK");
  test.writeFile("AREA1.FB", std::string(64, 'r'));
  test.writeFile("MELDITOR.LOG", "log\r\n");
  const auto before = diskNow();

  {
    std::unique_ptr<File> list = opened("C:\\AREA\\files.bbs");
    std::unique_ptr<File> records = opened("C:\\AREA1.FB");
    std::unique_ptr<File> records2 = opened("C:\\AREA1.FB");
    // The first line is 17 bytes long with its line end, so this write appends to the list.
    put(*list, 17, "BAR.ZIP  Another\r\n");
    put(*records, 64, std::string(32, 'n'));
    // The second open file cuts what the first has just extended: 64 bytes grew to 96 and shrink
    // to 16, and the final content must show both changes in order.
    ASSERT_TRUE(records2->truncate(16).ok());
    put(*opened("C:\\MELDITOR.LOG"), 5, "more\r\n");
    put(*created("C:\\AREA\\FILES.IDX"), 0, "index");
    put(*created("C:\\AREA\\FOO.ZIP"), 0, "new archive");
    ASSERT_TRUE(overlay.remove("C:\\AREA\\OLD.ZIP").ok());
    std::unique_ptr<File> exclusive;
    ASSERT_TRUE(overlay.create("C:\\NEW.LOG", CreateMode::kExclusive, &exclusive).ok());
    put(*exclusive, 0, "new log");
    ASSERT_TRUE(overlay.remove("C:\\AREA\\FILES.IDX").ok());
    // Creating the name after its removal must start an empty file, with nothing left of "index".
    put(*created("C:\\AREA\\FILES.IDX"), 0, "again");
  }

  // All files opened in the block are closed by now, so these reads depend on content the overlay
  // itself has kept.
  EXPECT_EQ(contentOf("C:\\AREA\\FILES.BBS"), "FOO.ZIP  A file\r\nBAR.ZIP  Another\r\n");
  EXPECT_EQ(contentOf("C:\\AREA1.FB"), std::string(16, 'r'));
  EXPECT_EQ(contentOf("C:\\MELDITOR.LOG"), "log\r\nmore\r\n");
  EXPECT_EQ(contentOf("C:\\AREA\\FILES.IDX"), "again");
  EXPECT_EQ(namesFound("C:\\AREA\\*.*"),
            (std::vector<std::string>{"FILES.BBS", "FILES.IDX", "FOO.ZIP"}));
  EXPECT_EQ(namesFound("C:\\*.LOG"), (std::vector<std::string>{"MELDITOR.LOG", "NEW.LOG"}));
  EXPECT_EQ(diskNow(), before);
}


// --- what the disk would answer --------------------------------------------------------

TEST_F(OverlayTest, WritesFailAsOnAFullDiskOnceTheRunHasTakenTheRoomTheDiskHas) {
  test.writeFile("AREA/OLD.DAT", std::string(4096, 'o'));
  // Two free blocks are 8192 bytes, which the three writes below use up exactly: 4096, then 100,
  // then 3996.
  disk.freeBlocks = 2;
  std::unique_ptr<File> file = created("C:\\AREA\\NEW.FB");
  put(*file, 0, std::string(4096, 'a'));
  put(*file, 4096, std::string(100, 'b'));  // the second block
  // Lies wholly within the second block, which the 100 bytes have already claimed, so it must
  // succeed although no free block is left.
  put(*file, 4196, std::string(3996, 'c'));  // fills it
  std::size_t taken = 0;
  // Offset 8192 would need a third block. The write fails as a whole and reports no bytes taken.
  EXPECT_EQ(file->writeAt(8192, textBytes("d"), &taken).code, DosError::kDiskWrite);
  EXPECT_EQ(taken, 0u);
  // A file the run deletes gives its room back, as it would on the disk.
  ASSERT_TRUE(overlay.remove("C:\\AREA\\OLD.DAT").ok());
  // OLD.DAT filled one block, so its removal frees just that much. This single byte claims the
  // block, and the next write, at 12288, would need another and fails.
  put(*file, 8192, "d");
  EXPECT_EQ(file->writeAt(12288, textBytes("e"), &taken).code, DosError::kDiskWrite);
}

TEST_F(OverlayTest, ACopyOfAnUnchangedDiskFileIsAReferenceThatReadsItsBytes) {
  test.writeFile("AREA/BIG.ZIP", "the payload");
  std::unique_ptr<File> source = opened("C:\\AREA\\BIG.ZIP", OpenMode::kRead);
  std::unique_ptr<File> copy = created("C:\\AREA\\COPY.ZIP");
  std::uint64_t taken = 0;
  // Asks for all 11 bytes of the source. A true result means the copy took its content by
  // reference, and taken tells how many bytes that covers.
  ASSERT_TRUE(copy->takeContentOf(*source, 11, &taken));
  EXPECT_EQ(taken, 11u);
  EXPECT_EQ(disk.count("read", "BIG.ZIP"), 0) << "no byte passed through the program";
  // With the source closed and its name removed, the copy must be able to reach the disk file's
  // bytes by itself.
  source.reset();
  ASSERT_TRUE(overlay.remove("C:\\AREA\\BIG.ZIP").ok());
  EXPECT_EQ(readAll(*copy), "the payload");
  // Writing ends the plain reference: the copy now needs the 11 old bytes followed by its own,
  // while the disk's file stays as it is.
  put(*copy, 11, "!");  // the copy changes on its own
  copy.reset();
  EXPECT_EQ(contentOf("C:\\AREA\\COPY.ZIP"), "the payload!");
  EXPECT_EQ(contentOf("C:\\AREA\\BIG.ZIP"), "error 2");
}

TEST_F(OverlayTest, AReferenceCopyTakesWhatFitsOnTheDisk) {
  test.writeFile("AREA/BIG.ZIP", std::string(3 * 4096, 'x'));
  disk.freeBlocks = 2;
  std::unique_ptr<File> source = opened("C:\\AREA\\BIG.ZIP", OpenMode::kRead);
  std::unique_ptr<File> copy = created("C:\\AREA\\COPY.ZIP");
  std::uint64_t taken = 0;
  // Three blocks are asked for and two are free, so 8192 bytes are taken and the call still
  // returns true. A caller has to compare taken with what it asked for.
  ASSERT_TRUE(copy->takeContentOf(*source, 3 * 4096, &taken));
  EXPECT_EQ(taken, 2u * 4096u);
}

// A file the run has written is no reference to the disk's file: the copy takes nothing
// and the caller copies the bytes itself, whether the source was opened before the write
// or after it.
class OverlayCopyOfAWrittenFile : public OverlayTest, public testing::WithParamInterface<bool> {};

TEST_P(OverlayCopyOfAWrittenFile, IsCopiedByteByByte) {
  const bool openedBeforeTheWrite = GetParam();
  test.writeFile("AREA/BIG.ZIP", "disk");
  std::unique_ptr<File> source;
  if (openedBeforeTheWrite) source = opened("C:\\AREA\\BIG.ZIP", OpenMode::kRead);
  // Opened, written and closed in one statement, so in the second variant the source is opened
  // when no other open file is left on it.
  put(*opened("C:\\AREA\\BIG.ZIP"), 0, "mine");
  if (!openedBeforeTheWrite) source = opened("C:\\AREA\\BIG.ZIP", OpenMode::kRead);
  std::unique_ptr<File> copy = created("C:\\AREA\\COPY.ZIP");
  std::uint64_t taken = 0;
  // False together with a count of 0 sends the caller to its own copy loop. A reference here would
  // deliver "disk" in place of the run's "mine".
  EXPECT_FALSE(copy->takeContentOf(*source, 4, &taken));
  EXPECT_EQ(taken, 0u);
  EXPECT_EQ(readAll(*copy), "") << "nothing taken: the copy is still empty";
  // The caller copies the bytes: the run's bytes, not the disk's.
  std::string bytes = readAll(*source);
  EXPECT_EQ(bytes, "mine");
  put(*copy, 0, bytes);
  EXPECT_EQ(readAll(*copy), "mine");
  copy.reset();
  source.reset();
  EXPECT_EQ(contentOf("C:\\AREA\\COPY.ZIP"), "mine");
  EXPECT_EQ(contentOf("C:\\AREA\\BIG.ZIP"), "mine");
  EXPECT_EQ(test.readFile("AREA/BIG.ZIP"), "disk");
  EXPECT_FALSE(fs::exists(test.root() / "AREA/COPY.ZIP")) << "the copy lives in memory";
}

INSTANTIATE_TEST_SUITE_P(Source, OverlayCopyOfAWrittenFile, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& caseInfo) {
                           // Names the two variants by the order of events; googletest would
                           // otherwise number them.
                           return std::string(caseInfo.param ? "OpenedBeforeTheWrite"
                                                             : "OpenedAfterTheWrite");
                         });

TEST_F(OverlayTest, ANewNameMeetsWhatTheDisksCreateWouldMeet) {
  test.writeFile("AREA/TARGET.DAT", "");
  // The link points to a file that does not exist, so following it would suggest that the name is
  // free.
  fs::create_symlink(test.root() / "AREA/NOWHERE", test.root() / "AREA/DANGLING.DAT");
  std::unique_ptr<File> file;
  EXPECT_EQ(overlay.create("C:\\GONE\\NEW.DAT", CreateMode::kTruncate, &file).code,
            DosError::kPathNotFound);
  // An exclusive create goes by the directory entry and not by the link's target, so the overlay
  // must refuse although no file can be opened under the name.
  EXPECT_EQ(overlay.create("C:\\AREA\\DANGLING.DAT", CreateMode::kExclusive, &file).code,
            DosError::kAccessDenied);
  EXPECT_TRUE(overlay.create("C:\\AREA\\NEW.DAT", CreateMode::kExclusive, &file).ok());
}

TEST_F(OverlayTest, AMissingLockFileIsAnUnheldLockWhereTheDiskWouldMakeIt) {
  std::unique_ptr<FileLock> lock;
  // The wait is 0: with no lock file on disk nobody can hold the lock, so it has to be granted at
  // once.
  ASSERT_TRUE(overlay.lockFile("C:\\AREA\\MELDITOR.LCK", 0, &lock).ok());
  EXPECT_NE(lock, nullptr);
  EXPECT_FALSE(fs::exists(test.root() / "AREA/MELDITOR.LCK"));
  EXPECT_EQ(overlay.lockFile("C:\\GONE\\MELDITOR.LCK", 0, &lock).code,
            DosError::kPathNotFound);
  fs::create_symlink(test.root() / "AREA/NOWHERE", test.root() / "AREA/LINK.LCK");
  // The dangling link occupies the name, so the lock file could not be made there on the disk
  // either.
  EXPECT_EQ(overlay.lockFile("C:\\AREA\\LINK.LCK", 0, &lock).code, DosError::kAccessDenied);
}

}  // namespace

namespace {

// The one look at a name sees the run's own files, its writes and its removals as the
// separate calls do, and the disk's files as the disk tells of them.
TEST_F(OverlayTest, NameFactsTellWhatTheSeparateCallsTellOverTheRunsChanges) {
  test.writeFile("AREA/A.ZIP", "1");
  test.writeFile("AREA/b.zip", "22");
  test.writeFile("AREA/C.ZIP", "333");
  fs::create_directories(test.root() / "AREA/SUB");
  put(*created("C:\\AREA\\NEW.ZIP"), 0, "new bytes");
  // Writes ten bytes over a file of one byte, so a size taken from the disk would be plainly
  // wrong.
  put(*opened("C:\\AREA\\A.ZIP"), 0, "longer now");
  // The disk spells this file b.zip. Both spellings are looked up below, and neither may find it
  // again.
  ASSERT_TRUE(overlay.remove("C:\\AREA\\B.ZIP").ok());
  using Kind = NameFacts::Kind;
  struct Case {
    const char* path;
    Kind kind;
    // Stays 0 for a directory and for a name that does not exist.
    std::uint64_t sizeBytes;
  };
  const Case cases[] = {
      {"C:\\AREA\\NEW.ZIP", Kind::kFile, 9},   {"C:\\AREA\\A.ZIP", Kind::kFile, 10},
      {"C:\\AREA\\B.ZIP", Kind::kNothing, 0},  {"C:\\AREA\\b.zip", Kind::kNothing, 0},
      {"C:\\AREA\\C.ZIP", Kind::kFile, 3},     {"C:\\AREA\\c.zip", Kind::kFile, 3},
      {"C:\\AREA\\SUB", Kind::kDirectory, 0},  {"C:\\AREA\\NONE.ZIP", Kind::kNothing, 0},
  };
  for (const Case& c : cases) {
    const NameFacts looked = overlay.nameFacts(c.path);
    // Naming the base class skips the overlay's override and runs the general version, so each
    // answer of the override is checked against it.
    const NameFacts composed = overlay.FileSystem::nameFacts(c.path);
    EXPECT_EQ(looked.kind, c.kind) << c.path;
    EXPECT_EQ(looked.sizeBytes, c.sizeBytes) << c.path;
    EXPECT_EQ(composed.kind, looked.kind) << c.path;
    EXPECT_EQ(composed.opensForReadWrite, looked.opensForReadWrite) << c.path;
    // None of the files here is read-only, so being a file and opening for read-write must
    // coincide.
    EXPECT_EQ(composed.opensForReadWrite, looked.isFile()) << c.path;
    EXPECT_EQ(composed.searchable, looked.searchable) << c.path;
    EXPECT_EQ(composed.sizeBytes, looked.sizeBytes) << c.path;
  }
}

}  // namespace

namespace {

// The names a pattern matches are the disk's, less those the run removed, with the run's
// own files among them.
TEST_F(OverlayTest, NamesMatchedAreTheDisksLessTheRemovedWithTheRunsOwn) {
  test.writeFile("AREA/FILES.BBS", "a");
  test.writeFile("AREA/files.bb1", "b");
  test.writeFile("AREA/FILES.BAK", "c");
  ASSERT_TRUE(overlay.remove("C:\\AREA\\FILES.BBS").ok());
  put(*created("C:\\AREA\\FILES.BB3"), 0, "new");
  std::vector<std::string> names;
  // The question mark stands for one character, so FILES.BAK stays out. FILES.BBS would match but
  // was removed, and the run's FILES.BB3 comes before files.bb1 in byte order.
  ASSERT_TRUE(overlay.findNames("C:\\AREA\\FILES.BB?", &names).ok());
  EXPECT_EQ(names, (std::vector<std::string>{"FILES.BB3", "files.bb1"}));
}

}  // namespace
