// What every file system of the program answers alike: the disk's own (POSIX or Win32),
// the memory file system of the unit tests, and the dry run's overlay over each of them.
// Each case lays out its files through the subject, asks the same calls and expects the
// same answers; where one of them answers otherwise by design, the case says which and
// why, and is skipped there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "host/dos_names.h"
#include "host/drive_map.h"
#include "testkit/fake_host.h"
#include "testkit/memory_file_system.h"
#include "host/native_file_system.h"
#include "dryrun/overlay_file_system.h"
#include "testkit/scoped_temp_dir.h"

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
// A constant rather than a macro, so that both sides of a choice such as the one in subjectName()
// are compiled in every build.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// The file systems the contract holds, as bits of a set.
enum Subject : unsigned {
  // Each subject is one bit, so a case can name several of them by OR: kMemories below is 2 | 8 =
  // 10. A test parameter holds exactly one of these bits.
  kDisk = 1u << 0,  // the host's own: POSIX, or Win32 in the Windows build
  kMemory = 1u << 1,
  kOverlayOverDisk = 1u << 2,
  kOverlayOverMemory = 1u << 3,
};
constexpr unsigned kMemories = kMemory | kOverlayOverMemory;  // and what lies over one
constexpr unsigned kOverlays = kOverlayOverDisk | kOverlayOverMemory;
// The Win32 file system and the overlay over it, in the Windows build only.
constexpr unsigned kWindowsDisks = 1u << 4;

// The result becomes part of a gtest test name, which takes only letters, digits and underscores
// and must differ between parameters. The "?" after the switch is reached only by a value that is
// none of the four subjects.
const char* subjectName(Subject subject) {
  switch (subject) {
    case kDisk:
      return kWindows ? "Win32" : "Posix";
    case kMemory:
      return "Memory";
    case kOverlayOverDisk:
      return kWindows ? "OverlayOverWin32" : "OverlayOverPosix";
    case kOverlayOverMemory:
      return "OverlayOverMemory";
  }
  return "?";
}

// Where a subject answers otherwise than the disk, and why.
struct Difference {
  // No bits by default, so a case that declares no difference runs on every subject.
  unsigned subjects = 0;
  const char* why = "";

  // kWindowsDisks is no subject's own bit, so it has to be widened before the test. In a Windows
  // build 16 becomes 16 | 1 | 4 = 21, which covers kDisk and kOverlayOverDisk but not kMemory (2).
  // Elsewhere it stays 16, which matches no subject, and the case runs everywhere.
  bool covers(Subject subject) const {
    unsigned set = subjects;
    if ((set & kWindowsDisks) != 0 && kWindows) set |= kDisk | kOverlayOverDisk;
    return (set & subject) != 0;
  }
};

// Program paths are "M:\..." on every subject; the disk's M: is a fresh temporary folder.
std::string pathOf(std::string_view relative) { return "M:\\" + std::string(relative); }

// A file system with the means to lay out the files it starts with, as another program
// (the sysop) left them.
class Layout {
 public:
  // Virtual because layoutFor() and OverlayLayout own their layouts through a unique_ptr to this
  // base.
  virtual ~Layout() = default;
  // The subject under test. The layout owns it, so the reference holds only while the layout
  // lives.
  virtual FileSystem& files() = 0;
  // Paths relative to M:, components separated by '\'.
  virtual void addDirectory(const std::string& relative) = 0;
  // The layouts over the disk and over memory make the missing parent directories themselves, so a
  // case needs addDirectory() only for a directory that is to be empty or to have no file of its
  // own.
  virtual void addFile(const std::string& relative, std::string_view bytes) = 0;
  // No write bit for anyone: the DOS read-only attribute.
  virtual void makeReadOnly(const std::string& relative) = 0;
};

// Lays files out with the standard library, past the NativeFileSystem it tests, so that a fault in
// the subject's own create or write cannot also spoil what the case starts from.
class DiskLayout : public Layout {
 public:
  // Reads dir_ and clock_, and so relies on both being declared before files_: members are
  // initialized in order of declaration, not in the order written here.
  DiskLayout() : files_(parseDriveMap("M=" + dir_.path().string()), clock_) {}
  FileSystem& files() override { return files_; }
  void addDirectory(const std::string& relative) override {
    // Makes the missing parents too and accepts a directory that is there already. Called without
    // an error_code it throws on failure, which fails the test instead of letting it go on with
    // half a layout.
    fs::create_directories(hostOf(relative));
  }
  void addFile(const std::string& relative, std::string_view bytes) override {
    fs::path at = hostOf(relative);
    // For a file directly under M: the parent is the temporary folder itself, which exists, and
    // nothing is made.
    fs::create_directories(at.parent_path());
    // The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed
    // and the file closed before the subject is asked about it. Binary mode keeps Windows from
    // turning a line feed into two bytes.
    std::ofstream(at, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void makeReadOnly(const std::string& relative) override {
    // Takes away only the write bits and leaves the read bits, since the cases still read such
    // files. The name must be spelled as it was in addFile(): on a host that tells letter case
    // apart another spelling is a missing file, and this call throws.
    fs::permissions(hostOf(relative),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

 private:
  // Turns a program path into the host's, so AREA\Old.Txt becomes AREA/Old.Txt below the temporary
  // folder. The letter case is kept as given, which the cases about spelling depend on. The
  // argument is taken by value because it is edited in place.
  fs::path hostOf(std::string relative) const {
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return dir_.path() / relative;
  }
  // Declared first, hence destroyed last: the folder outlives the file system that works in it.
  ScopedTempDir dir_{"mldcontract-"};
  FakeClock clock_ = {};
  NativeFileSystem files_;
};

// Fills the containers of the memory file system directly instead of going through its create and
// write calls.
class MemoryLayout : public Layout {
 public:
  FileSystem& files() override { return files_; }
  void addDirectory(const std::string& relative) override {
    // Each parent needs an entry of its own. For Area\Files the path is M:\Area\Files; the search
    // starts at 3, just past the drive's own backslash, finds the next one at 7 and inserts
    // M:\Area.
    std::string path = pathOf(relative);
    for (std::size_t at = path.find('\\', 3); at != std::string::npos;
         at = path.find('\\', at + 1)) {
      files_.directories.insert(path.substr(0, at));
    }
    // The loop stops at the last backslash, so the full path, M:\Area\Files in the example, is
    // still to be added.
    files_.directories.insert(path);
  }
  void addFile(const std::string& relative, std::string_view bytes) override {
    // AREA\SUB\FILES.BB3 adds the directory AREA\SUB first. A name without a backslash lies
    // directly under M: and needs no directory.
    std::size_t slash = relative.find_last_of('\\');
    if (slash != std::string::npos) addDirectory(relative.substr(0, slash));
    files_.addFile(pathOf(relative), bytes);
  }
  void makeReadOnly(const std::string& relative) override {
    files_.readOnly.insert(pathOf(relative));
  }

 private:
  MemoryFileSystem files_;
};

// Lays everything out in the layer beneath and hands out only the overlay, so that the overlay
// meets the files as ones that were on the disk before the dry run, not as files it made itself.
class OverlayLayout : public Layout {
 public:
  // Takes ownership of the layout beneath, which must not be null: the initializer of overlay_
  // goes through it at once.
  explicit OverlayLayout(std::unique_ptr<Layout> disk) : disk_(std::move(disk)) {}
  FileSystem& files() override { return overlay_; }
  void addDirectory(const std::string& relative) override { disk_->addDirectory(relative); }
  void addFile(const std::string& relative, std::string_view bytes) override {
    disk_->addFile(relative, bytes);
  }
  void makeReadOnly(const std::string& relative) override { disk_->makeReadOnly(relative); }

 private:
  // The order of these three members matters. overlay_ is built from disk_->files() and clock_, so
  // both must come before it, and in the reverse order of destruction the overlay goes first,
  // while what it was built from still exists.
  std::unique_ptr<Layout> disk_;
  FakeClock clock_ = {};
  OverlayFileSystem overlay_{disk_->files(), clock_};
};

// Builds a fresh layout on each call, so nothing one test writes is seen by the next. The overlays
// wrap the same layouts that are tested on their own, so a failure in both points at the layer
// beneath, and one in the overlay alone at the overlay.
std::unique_ptr<Layout> layoutFor(Subject subject) {
  switch (subject) {
    case kDisk:
      return std::make_unique<DiskLayout>();
    case kMemory:
      return std::make_unique<MemoryLayout>();
    case kOverlayOverDisk:
      return std::make_unique<OverlayLayout>(std::make_unique<DiskLayout>());
    case kOverlayOverMemory:
      return std::make_unique<OverlayLayout>(std::make_unique<MemoryLayout>());
  }
  return nullptr;
}

// Shared by both suites at the end of their definitions. A new subject needs an entry here as well
// as in subjectName() and layoutFor().
const auto kSubjects = testing::Values(kDisk, kMemory, kOverlayOverDisk, kOverlayOverMemory);

// Expects the whole text to be taken in one call; a short write counts as a failure. An ASSERT
// that fails here leaves only this function, and the calling test goes on.
void put(File& file, std::uint64_t offset, std::string_view text) {
  std::size_t taken = 0;
  ASSERT_TRUE(file.writeAt(offset, textBytes(text), &taken).ok());
  ASSERT_EQ(taken, text.size());
}

// The whole file, read one byte beyond its size.
std::string readAll(File& file) {
  // Stays 0 if the size call fails, so the buffer below still has a sensible length. EXPECT is
  // used because ASSERT does not compile in a function that returns a value.
  std::uint64_t size = 0;
  EXPECT_TRUE(file.size(&size).ok());
  // The extra byte shows a file that holds more than its size tells: the read would then return
  // size + 1 bytes and the comparison in the case would fail. It also gives an empty file a buffer
  // of one byte rather than none.
  std::string bytes(size + 1, '\0');
  std::size_t got = 0;
  EXPECT_TRUE(
      file.readAt(0, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()}, &got).ok());
  // Cuts the buffer to what was really read, so a short read shows as a shorter string and not as
  // trailing zeros.
  bytes.resize(got);
  return bytes;
}

// Lays out the files, then asks the subject; the case's own subject comes from the test.
class Contract {
 protected:
  // Called from SetUp() of both fixtures. Until then layout_ is null, and files() and layout()
  // must not be used.
  void start(Subject subject) {
    subject_ = subject;
    layout_ = layoutFor(subject);
  }
  // Why the subject answers otherwise, where it does by design; else nothing.
  const char* differsHere(const Difference& difference) const {
    // Returns text rather than skipping by itself, because GTEST_SKIP() returns only from the
    // function it stands in and so has to stand in the test body. The texts are string literals,
    // so the pointer stays valid after a temporary Difference passed in is gone.
    return difference.covers(subject_) ? difference.why : nullptr;
  }

  FileSystem& files() { return layout_->files(); }
  Layout& layout() { return *layout_; }

  // The whole file as the subject shows it, or the error number of its open.
  std::string contentOf(std::string_view relative) {
    // Folding the error into the string lets a case check content and absence with one comparison:
    // "error 2" is a missing file, "error 3" a missing directory on the way to it.
    std::unique_ptr<File> file;
    Status status = files().open(pathOf(relative), OpenMode::kRead, &file);
    if (!status.ok()) return "error " + std::to_string(status.code);
    // The file is closed on return. That matters where an open file changes the answer, as in the
    // memory file system, which refuses to remove one.
    return readAll(*file);
  }
  // A pattern that matches nothing is expected to succeed with an empty list; only a directory
  // that cannot be searched is an error, and those cases are among the refusals.
  std::vector<DirEntry> found(std::string_view relativePattern) {
    std::vector<DirEntry> entries;
    Status status = files().findFiles(pathOf(relativePattern), &entries);
    EXPECT_TRUE(status.ok()) << relativePattern << ": " << status.code;
    return entries;
  }
  // Keeps the order in which the subject answered. Nothing is sorted here, because the order is
  // part of what the cases check.
  std::vector<std::string> namesFound(std::string_view relativePattern) {
    std::vector<std::string> names;
    for (const DirEntry& entry : found(relativePattern)) names.push_back(entry.name);
    return names;
  }
  // Returns null after a failure that has already been reported. The file is open for as long as
  // the caller keeps the pointer, so a call whose result is dropped creates or cuts the file and
  // closes it at once.
  std::unique_ptr<File> created(std::string_view relative, CreateMode mode) {
    std::unique_ptr<File> file;
    Status status = files().create(pathOf(relative), mode, &file);
    EXPECT_TRUE(status.ok()) << relative << ": " << status.code;
    return file;
  }
  // For files expected to open; a case that expects a refusal calls files().open() itself or goes
  // through contentOf().
  std::unique_ptr<File> opened(std::string_view relative, OpenMode mode) {
    std::unique_ptr<File> file;
    Status status = files().open(pathOf(relative), mode, &file);
    EXPECT_TRUE(status.ok()) << relative << ": " << status.code;
    return file;
  }

  Subject subject_ = kDisk;
  std::unique_ptr<Layout> layout_ = {};
};

// Contract is kept apart from gtest's classes because this fixture takes a bare Subject as its
// parameter, while FileSystemRefusals takes a tuple.
class FileSystemContract : public Contract, public testing::TestWithParam<Subject> {
 protected:
  void SetUp() override { start(GetParam()); }
};

std::string nameOfSubject(const testing::TestParamInfo<Subject>& info) {
  return subjectName(info.param);
}

// --- create and open -------------------------------------------------------------------

TEST_P(FileSystemContract, ExclusiveCreateMakesOnlyANewFileAndTruncateCutsTheOldOne) {
  layout().addFile("AREA\\Old.Txt", "old contents");
  std::unique_ptr<File> file = created("AREA\\NEW.DAT", CreateMode::kExclusive);
  ASSERT_NE(file, nullptr);
  // The open file reports the program's path, not the host path it was mapped to.
  EXPECT_EQ(file->path(), pathOf("AREA\\NEW.DAT"));
  put(*file, 0, "new");
  // Closed first, so that the refusal of the next create comes from the name being taken and not
  // from the file being open.
  file.reset();

  std::unique_ptr<File> again;
  EXPECT_EQ(files().create(pathOf("AREA\\NEW.DAT"), CreateMode::kExclusive, &again).code,
            DosError::kAccessDenied);
  EXPECT_EQ(files().create(pathOf("area\\old.txt"), CreateMode::kExclusive, &again).code,
            DosError::kAccessDenied);
  // Neither refused create may have handed out a file.
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(contentOf("AREA\\NEW.DAT"), "new");
  EXPECT_EQ(contentOf("AREA\\Old.Txt"), "old contents");

  // Another spelling of an existing name cuts that file, and makes no second one.
  created("AREA\\OLD.TXT", CreateMode::kTruncate);
  EXPECT_EQ(contentOf("AREA\\Old.Txt"), "");
  std::vector<DirEntry> entries = found("AREA\\*.TXT");
  ASSERT_EQ(entries.size(), 1u);
  // Compared without letter case, because the contract leaves open whether the cut file keeps its
  // old spelling or takes the new one.
  EXPECT_TRUE(equalsIgnoringAsciiCase(entries[0].name, "OLD.TXT")) << entries[0].name;
  EXPECT_EQ(entries[0].sizeBytes, 0u);
}

// The file is laid out in mixed and small letters and asked for in other spellings through each
// kind of call, since a host that tells letter case apart must resolve every component of the
// path, not only the last.
TEST_P(FileSystemContract, NamesAreFoundInAnyLetterCase) {
  layout().addFile("Area\\Files\\readme.txt", "read me");
  EXPECT_EQ(contentOf("AREA\\FILES\\README.TXT"), "read me");
  EXPECT_EQ(contentOf("area\\files\\ReadMe.Txt"), "read me");
  EXPECT_TRUE(files().opensForReadWrite(pathOf("AREA\\FILES\\README.TXT")));
  EXPECT_TRUE(files().isDirectory(pathOf("AREA\\FILES")));
  // A trailing backslash still names the directory.
  EXPECT_TRUE(files().isDirectory(pathOf("area\\files\\")));
  EXPECT_TRUE(
      files().sameFile(pathOf("AREA\\FILES\\README.TXT"), pathOf("area\\files\\readme.txt")));
  FileFacts facts;
  ASSERT_TRUE(files().facts(pathOf("AREA\\FILES\\README.TXT"), &facts).ok());
  EXPECT_EQ(facts.sizeBytes, 7u);
  // A search reports the name as it is stored, not as it was asked for.
  EXPECT_EQ(namesFound("AREA\\FILES\\README.TXT"), std::vector<std::string>{"readme.txt"});

  // A file made in a directory of another spelling lands in that directory.
  put(*created("AREA\\FILES\\NEW.TXT", CreateMode::kExclusive), 0, "new");
  // Capitals sort before small letters in byte order, so NEW.TXT comes first. Both names in one
  // listing show that no second directory AREA\FILES was made beside Area\Files.
  EXPECT_EQ(namesFound("Area\\Files\\*.*"), (std::vector<std::string>{"NEW.TXT", "readme.txt"}));
}

// --- reads and writes ------------------------------------------------------------------

TEST_P(FileSystemContract, FileReadsAndWritesAtOffsetsAndReadsShortAtTheEnd) {
  std::unique_ptr<File> file = created("DATA.BIN", CreateMode::kExclusive);
  ASSERT_NE(file, nullptr);
  put(*file, 0, "abcdef");
  put(*file, 10, "XY");  // the gap reads as zeros
  std::uint64_t sizeBytes = 0;
  ASSERT_TRUE(file->size(&sizeBytes).ok());
  // The second write starts at 10 and is 2 bytes long, so the file ends at 12, with bytes 6 to 9
  // never written.
  EXPECT_EQ(sizeBytes, 12u);

  std::array<std::uint8_t, 4> buffer = {};
  std::size_t got = 0;
  ASSERT_TRUE(file->readAt(4, buffer, &got).ok());
  EXPECT_EQ(got, 4u);
  // Bytes 4 and 5 are the end of the first write, 6 and 7 belong to the gap. The count of 4 above
  // proves the zeros were read and are not just the buffer's initial ones.
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{'e', 'f', 0, 0}));
  ASSERT_TRUE(file->readAt(10, buffer, &got).ok());
  // Only bytes 10 and 11 are left of the 4 asked for. A read that meets the end is a success with
  // a smaller count, and at or beyond the end the count is 0.
  EXPECT_EQ(got, 2u);
  ASSERT_TRUE(file->readAt(12, buffer, &got).ok());
  EXPECT_EQ(got, 0u);
  ASSERT_TRUE(file->readAt(99, buffer, &got).ok());
  EXPECT_EQ(got, 0u);
  // The largest offset there is. Offset plus length would wrap round to 3, which lies inside the
  // file, so a subject has to compare the offset with the size before it adds anything.
  ASSERT_TRUE(file->readAt(~std::uint64_t{0}, buffer, &got).ok());
  EXPECT_EQ(got, 0u);

  // A second open file of the name sees the first one's writes at once.
  std::unique_ptr<File> other = opened("data.bin", OpenMode::kReadWrite);
  ASSERT_NE(other, nullptr);
  // The length is given because the text holds zero bytes; without it the string would end after
  // "abcdef".
  EXPECT_EQ(readAll(*other), std::string("abcdef\0\0\0\0XY", 12));
  put(*other, 1, "B");
  EXPECT_EQ(readAll(*file), std::string("aBcdef\0\0\0\0XY", 12));

  ASSERT_TRUE(file->truncate(3).ok());
  // The cut was made through the first file and must show in the second one as well.
  EXPECT_EQ(readAll(*other), "aBc");
  ASSERT_TRUE(other->truncate(5).ok());  // grows with zeros
  // Both are closed before the last check, so it sees what stays under the name and not what an
  // open file still holds.
  file.reset();
  other.reset();
  EXPECT_EQ(contentOf("DATA.BIN"), std::string("aBc\0\0", 5));
}

// The end of the write must be checked without overflow: offset 2^64 - 2 plus 3 bytes wraps round
// to 1, which would look like a tiny write at the start of the file.
TEST_P(FileSystemContract, WriteFarBeyondWhatADiskHoldsFailsAndTakesNothing) {
  std::unique_ptr<File> file = created("DATA.BIN", CreateMode::kTruncate);
  ASSERT_NE(file, nullptr);
  // Starts at a value the call must overwrite, so the check for 0 shows that the count is set on
  // failure too. sizeBytes below starts at 1 for the same reason.
  std::size_t put = 7;
  EXPECT_EQ(file->writeAt(~std::uint64_t{0} - 1, textBytes("abc"), &put).code,
            DosError::kDiskWrite);
  EXPECT_EQ(put, 0u);
  std::uint64_t sizeBytes = 1;
  ASSERT_TRUE(file->size(&sizeBytes).ok());
  EXPECT_EQ(sizeBytes, 0u);
}

// Code that rewrites a file compares facts taken by name with facts taken from the open file, so
// the two ways must give the same identity, before a write and after it.
TEST_P(FileSystemContract, FactsOfTheNameAndOfTheOpenFileAgree) {
  layout().addFile("AREA\\FILES.BBS", "12345");
  FileFacts byName, byFile;
  ASSERT_TRUE(files().facts(pathOf("AREA\\FILES.BBS"), &byName).ok());
  EXPECT_EQ(byName.sizeBytes, 5u);
  EXPECT_TRUE(byName.regular);
  EXPECT_EQ(byName.links, 1u);
  std::unique_ptr<File> file = opened("AREA\\FILES.BBS", OpenMode::kReadWrite);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->facts(&byFile).ok());
  EXPECT_TRUE(sameVersion(byName, byFile));

  // Five bytes are there and three are added at offset 5, so both ways must tell 8 while the file
  // is still open.
  put(*file, 5, "678");
  ASSERT_TRUE(file->facts(&byFile).ok());
  ASSERT_TRUE(files().facts(pathOf("area\\files.bbs"), &byName).ok());
  EXPECT_EQ(byFile.sizeBytes, 8u);
  EXPECT_EQ(byName.sizeBytes, 8u);
  EXPECT_EQ(byFile.inode, byName.inode);
  EXPECT_EQ(byFile.device, byName.device);

  // Laid out while the subject is already in use: a file that another program adds later must be
  // seen as well.
  layout().addFile("AREA\\OTHER.BBS", "x");
  FileFacts other;
  ASSERT_TRUE(files().facts(pathOf("AREA\\OTHER.BBS"), &other).ok());
  // Only the pair identifies a file. Two files may share a device, or share an inode number on
  // different devices, but never both at once.
  EXPECT_FALSE(other.inode == byName.inode && other.device == byName.device);
  EXPECT_FALSE(files().sameFile(pathOf("AREA\\FILES.BBS"), pathOf("AREA\\OTHER.BBS")));
  // A name with no file behind it is the same file as nothing.
  EXPECT_FALSE(files().sameFile(pathOf("AREA\\FILES.BBS"), pathOf("AREA\\NONE.BBS")));
}

TEST_P(FileSystemContract, FactsOfADirectoryTellItIsNoRegularFile) {
  layout().addDirectory("AREA\\SUB");
  FileFacts facts;
  ASSERT_TRUE(files().facts(pathOf("area\\sub"), &facts).ok());
  EXPECT_FALSE(facts.regular);
  // The directory exists and only the last component is missing, which gives error 2. On the next
  // line a directory on the way is missing, which gives error 3.
  EXPECT_EQ(files().facts(pathOf("AREA\\SUB\\NONE"), &facts).code, DosError::kFileNotFound);
  EXPECT_EQ(files().facts(pathOf("AREA\\NODIR\\NONE"), &facts).code, DosError::kPathNotFound);
}

// --- remove and rename -----------------------------------------------------------------

TEST_P(FileSystemContract, RemovedFileIsGoneAndTheOthersStay) {
  layout().addFile("AREA\\OLD.ZIP", "old");
  layout().addFile("AREA\\KEEP.ZIP", "keep");
  ASSERT_TRUE(files().remove(pathOf("area\\old.zip")).ok());
  EXPECT_EQ(contentOf("AREA\\OLD.ZIP"), "error 2");
  // The name must be gone for each way of asking, the open, the probe, the look at the name and
  // the search, since a subject may answer them from different places.
  EXPECT_FALSE(files().opensForReadWrite(pathOf("AREA\\OLD.ZIP")));
  EXPECT_EQ(files().nameFacts(pathOf("AREA\\OLD.ZIP")).kind, NameFacts::Kind::kNothing);
  EXPECT_EQ(namesFound("AREA\\*.ZIP"), std::vector<std::string>{"KEEP.ZIP"});
  // Removing the file a second time is an error, not a silent success.
  EXPECT_EQ(files().remove(pathOf("AREA\\OLD.ZIP")).code, DosError::kFileNotFound);
  EXPECT_EQ(contentOf("AREA\\KEEP.ZIP"), "keep");
}

// The overlay over memory is not skipped: a removal there must not reach the memory file system's
// refusal.
TEST_P(FileSystemContract, AFileOpenStillIsRemovedAndItsOpenFileReadsOn) {
  if (const char* why =
          differsHere({kMemory,
                       "the memory file system refuses it as DOS with file sharing "
                       "does, so that a test sees code that removes a file it holds"})) {
    GTEST_SKIP() << why;
  }
  layout().addFile("AREA\\FILES.BBS", "listed");
  // Opened before the removal and held across it; that is the whole point of the case.
  std::unique_ptr<File> reader = opened("AREA\\FILES.BBS", OpenMode::kRead);
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(files().remove(pathOf("AREA\\FILES.BBS")).ok());
  EXPECT_EQ(readAll(*reader), "listed");
  reader.reset();
  EXPECT_EQ(contentOf("AREA\\FILES.BBS"), "error 2");
}

TEST_P(FileSystemContract, RenameMovesTheFileAndReplacesOneUnderTheNewName) {
  layout().addFile("DUPES\\~MLD0001.TMP", "new");
  layout().addFile("DUPES\\foo.zip", "old");
  layout().addFile("DUPES\\OTHER.ZIP", "other");
  // The target is spelled in capitals while the existing file is foo.zip, so the replacement has
  // to find it in any letter case. Otherwise old and new would stand side by side, and the count
  // of 2 below would be 3.
  ASSERT_TRUE(files().rename(pathOf("DUPES\\~MLD0001.TMP"), pathOf("DUPES\\FOO.ZIP")).ok());
  EXPECT_EQ(contentOf("DUPES\\foo.zip"), "new");
  EXPECT_EQ(contentOf("DUPES\\~MLD0001.TMP"), "error 2");
  std::vector<std::string> names = namesFound("DUPES\\*.*");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "OTHER.ZIP");
  EXPECT_TRUE(equalsIgnoringAsciiCase(names[1], "FOO.ZIP")) << names[1];

  // Here the new name is free and the source is given in another spelling than the stored one.
  ASSERT_TRUE(files().rename(pathOf("dupes\\other.zip"), pathOf("DUPES\\MOVED.ZIP")).ok());
  EXPECT_EQ(contentOf("DUPES\\MOVED.ZIP"), "other");
  EXPECT_EQ(contentOf("DUPES\\OTHER.ZIP"), "error 2");
}

// --- refusals and their error numbers --------------------------------------------------

enum class Call {
  kOpenRead,
  kOpenReadWrite,
  kOpenReadWriteNoLink,
  kCreate,
  kCreateExclusive,
  kProbeCreate,
  kProbeCreateExclusive,
  kRemove,
  // A rename has two calls because the case's path can be either end: here it is the source, in
  // kRenameTo the target. call() supplies the other end.
  kRenameFrom,
  kRenameTo,
  kFind,
  kFacts,
  kLock,
};

// One row of the refusals table. The name ends up in the test's name, so it must be unique within
// the table and hold only letters, digits and underscores.
struct RefusalCase {
  const char* name;
  Call call;
  const char* path;  // relative to M:
  // The expected number. It may also be DosError::kNone, for the probes that must find nothing in
  // the way.
  std::uint16_t code;
  // A subject covered here skips the case altogether, whereas namesAnother drops only the check of
  // the path and still checks the number.
  Difference differs = {};
  // Where the failure names another path than the one the case is about.
  Difference namesAnother = {};
};

// gtest finds this by argument lookup and uses it in messages; without it a failing case would be
// shown as the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class FileSystemRefusals : public Contract,
                           public testing::TestWithParam<std::tuple<Subject, RefusalCase>> {
 protected:
  void SetUp() override { start(std::get<0>(GetParam())); }

  // Makes the one call the case asks for. Calls that hand out a file or a lock leave the switch by
  // break, so that the checks after it see their pointer; the others return directly.
  Status call(const RefusalCase& c) {
    const std::string path = pathOf(c.path);
    std::unique_ptr<File> file;
    std::unique_ptr<FileLock> lock;
    std::vector<DirEntry> entries;
    FileFacts facts;
    Status status;
    switch (c.call) {
      case Call::kOpenRead:
        status = files().open(path, OpenMode::kRead, &file);
        break;
      case Call::kOpenReadWrite:
        status = files().open(path, OpenMode::kReadWrite, &file);
        break;
      case Call::kOpenReadWriteNoLink:
        status = files().open(path, OpenMode::kReadWriteNoLink, &file);
        break;
      case Call::kCreate:
        status = files().create(path, CreateMode::kTruncate, &file);
        break;
      case Call::kCreateExclusive:
        status = files().create(path, CreateMode::kExclusive, &file);
        break;
      case Call::kProbeCreate:
        return files().probeCreate(path, CreateMode::kTruncate);
      case Call::kProbeCreateExclusive:
        return files().probeCreate(path, CreateMode::kExclusive);
      case Call::kRemove:
        return files().remove(path);
      case Call::kRenameFrom:
        // The target is a free name in an existing directory, so that only the source can be the
        // cause of a refusal.
        return files().rename(path, pathOf("DIR\\MOVED.TXT"));
      case Call::kRenameTo:
        // The mirror image: the source always exists, so only the target can be refused.
        return files().rename(pathOf("DIR\\FILE.TXT"), path);
      case Call::kFind:
        return files().findFiles(path, &entries);
      case Call::kFacts:
        return files().facts(path, &facts);
      case Call::kLock:
        status = files().lockFile(path, 0, &lock);
        break;
    }
    // Holds because every case that reaches this point expects a refusal. A case in which an open,
    // a create or a lock succeeds would fail here.
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(lock, nullptr);
    return status;
  }
};

// Each case runs one call on a fresh set of files and then looks at everything it might have
// harmed, because a right error number after a file was already cut or moved would still be a
// loss.
TEST_P(FileSystemRefusals, GiveTheDosErrorNumberAndChangeNothing) {
  const RefusalCase& c = std::get<1>(GetParam());
  if (differsHere(c.differs)) GTEST_SKIP() << c.differs.why;
  // FILE.TXT is also the source of the kRenameTo cases, and SUB holds a file so that damage to the
  // directory would show.
  layout().addFile("DIR\\FILE.TXT", "x");
  layout().addFile("DIR\\SUB\\INNER.TXT", "inner");
  layout().addFile("DIR\\RO.TXT", "kept");
  layout().makeReadOnly("DIR\\RO.TXT");

  Status status = call(c);
  EXPECT_EQ(status.code, c.code) << c.path;
  // Only a failure carries a path to compare; the probes that expect kNone stop here.
  if (!status.ok() && !differsHere(c.namesAnother)) {
    // The path is compared exactly, so the error must give it as the caller spelled it:
    // dir\file.txt stays in small letters although the file is DIR\FILE.TXT.
    EXPECT_EQ(status.path, pathOf(c.path));
  }
  EXPECT_EQ(contentOf("DIR\\FILE.TXT"), "x");
  EXPECT_EQ(contentOf("DIR\\RO.TXT"), "kept");
  EXPECT_EQ(contentOf("DIR\\SUB\\INNER.TXT"), "inner");
  // MOVED.TXT is the target of the kRenameFrom cases and must not have come into being.
  EXPECT_EQ(contentOf("DIR\\MOVED.TXT"), "error 2");
  EXPECT_TRUE(files().isDirectory(pathOf("DIR\\SUB")));
}

const Difference kNoDrives = {kMemories, "the memory file system has every drive letter"};
// Used for namesAnother, not for differs: Win32 must still give the right number, and only the
// path in the status is left unchecked.
const Difference kWin32NamesTheSource = {
    kWindowsDisks, "Win32 names the file it moves in any failure of the move"};
// Given only to the probes that expect a refusal. The probes that expect kNone run on the overlays
// too.
const Difference kProbeOfTheDisk = {
    kOverlays, "a dry run asks the disk beneath it what a create would meet; nothing asks it"};

// Combine() runs every case on every subject. In the row that sets only namesAnother, the empty
// braces before it fill differs, since the fields are given by position.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileSystemRefusals,
    testing::Combine(
        kSubjects,
        testing::Values(
            RefusalCase{"OpenMissingFile", Call::kOpenRead, "DIR\\MISSING.TXT",
                        DosError::kFileNotFound},
            RefusalCase{"OpenInMissingDirectory", Call::kOpenReadWrite, "NODIR\\FILE.TXT",
                        DosError::kPathNotFound},
            RefusalCase{"OpenBelowAFile", Call::kOpenRead, "DIR\\FILE.TXT\\X",
                        DosError::kPathNotFound},
            RefusalCase{"OpenOnMissingDrive", Call::kOpenRead, "Q:\\FILE.TXT",
                        DosError::kPathNotFound, kNoDrives},
            RefusalCase{"OpenDirectory", Call::kOpenRead, "DIR\\SUB", DosError::kAccessDenied},
            RefusalCase{"OpenDirectoryToWrite", Call::kOpenReadWrite, "dir\\sub",
                        DosError::kAccessDenied},
            RefusalCase{"OpenReadOnlyToWrite", Call::kOpenReadWrite, "DIR\\RO.TXT",
                        DosError::kAccessDenied},
            RefusalCase{"OpenReadOnlyToWriteNoLink", Call::kOpenReadWriteNoLink, "dir\\ro.txt",
                        DosError::kAccessDenied},
            RefusalCase{"CreateInMissingDirectory", Call::kCreate, "NODIR\\NEW.TXT",
                        DosError::kPathNotFound},
            RefusalCase{"CreateOverDirectory", Call::kCreate, "DIR\\SUB", DosError::kAccessDenied},
            RefusalCase{"CreateOverReadOnly", Call::kCreate, "DIR\\RO.TXT",
                        DosError::kAccessDenied},
            RefusalCase{"CreateExclusiveOverFile", Call::kCreateExclusive, "dir\\file.txt",
                        DosError::kAccessDenied},
            RefusalCase{"CreateExclusiveOverDirectory", Call::kCreateExclusive, "DIR\\SUB",
                        DosError::kAccessDenied},
            RefusalCase{"CreateExclusiveOverReadOnly", Call::kCreateExclusive, "DIR\\RO.TXT",
                        DosError::kAccessDenied},
            RefusalCase{"ProbeNewName", Call::kProbeCreateExclusive, "DIR\\NEW.TXT",
                        DosError::kNone},
            RefusalCase{"ProbeCutsAFile", Call::kProbeCreate, "DIR\\FILE.TXT", DosError::kNone},
            RefusalCase{"ProbeTakenName", Call::kProbeCreateExclusive, "DIR\\FILE.TXT",
                        DosError::kAccessDenied, kProbeOfTheDisk},
            RefusalCase{"ProbeReadOnly", Call::kProbeCreate, "DIR\\RO.TXT", DosError::kAccessDenied,
                        kProbeOfTheDisk},
            RefusalCase{"ProbeDirectory", Call::kProbeCreate, "DIR\\SUB", DosError::kAccessDenied,
                        kProbeOfTheDisk},
            RefusalCase{"ProbeMissingDirectory", Call::kProbeCreate, "NODIR\\NEW.TXT",
                        DosError::kPathNotFound, kProbeOfTheDisk},
            RefusalCase{"RemoveMissingFile", Call::kRemove, "DIR\\MISSING.TXT",
                        DosError::kFileNotFound},
            RefusalCase{"RemoveInMissingDirectory", Call::kRemove, "NODIR\\FILE.TXT",
                        DosError::kPathNotFound},
            RefusalCase{"RemoveDirectory", Call::kRemove, "DIR\\SUB", DosError::kAccessDenied},
            RefusalCase{"RemoveReadOnly", Call::kRemove, "DIR\\RO.TXT", DosError::kAccessDenied},
            RefusalCase{"RenameMissingFile", Call::kRenameFrom, "DIR\\MISSING.TXT",
                        DosError::kFileNotFound},
            RefusalCase{"RenameIntoMissingDirectory",
                        Call::kRenameTo,
                        "NODIR\\X.TXT",
                        DosError::kPathNotFound,
                        {},
                        kWin32NamesTheSource},
            RefusalCase{"RenameOntoReadOnly", Call::kRenameTo, "DIR\\RO.TXT",
                        DosError::kAccessDenied},
            RefusalCase{"RenameOntoDirectory", Call::kRenameTo, "DIR\\SUB",
                        DosError::kAccessDenied},
            RefusalCase{"SearchMissingDirectory", Call::kFind, "NODIR\\*.*",
                        DosError::kPathNotFound},
            RefusalCase{"SearchBelowAFile", Call::kFind, "DIR\\FILE.TXT\\*.*",
                        DosError::kPathNotFound},
            RefusalCase{"SearchMissingDrive", Call::kFind, "Q:\\*.*", DosError::kPathNotFound,
                        kNoDrives},
            RefusalCase{"FactsOfMissingFile", Call::kFacts, "DIR\\MISSING.TXT",
                        DosError::kFileNotFound},
            RefusalCase{"LockInMissingDirectory", Call::kLock, "NODIR\\MELDITOR.LCK",
                        DosError::kPathNotFound})),
    [](const testing::TestParamInfo<std::tuple<Subject, RefusalCase>>& param) {
      // Gives names such as Memory_OpenMissingFile, so a test filter can pick one subject or one
      // case.
      return std::string(subjectName(std::get<0>(param.param))) + "_" +
             std::get<1>(param.param).name;
    });

// --- the directory search --------------------------------------------------------------

TEST_P(FileSystemContract, SearchFindsTheRegularFilesWildcardsMatchInByteOrder) {
  // Besides the files to be found there are decoys: a file one level deeper, a file in another
  // directory, and a directory whose own name matches *.ZIP.
  layout().addFile("AREA\\b.zip", "12345");
  layout().addFile("AREA\\A.ZIP", "1");
  layout().addFile("AREA\\C.TXT", "");
  layout().addFile("AREA\\FILES.BBS", "");
  layout().addFile("AREA\\FILES.BB1", "");
  layout().addFile("AREA\\files.bb2", "");
  layout().addFile("AREA\\FILES.BAK", "");
  layout().addFile("AREA\\SUB\\FILES.BB3", "");
  layout().addFile("OTHER\\FILES.BB4", "");
  layout().addDirectory("AREA\\DIR.ZIP");

  // Byte order puts the capital A before the small b, and DIR.ZIP is left out because it is a
  // directory.
  EXPECT_EQ(namesFound("area\\*.zip"), (std::vector<std::string>{"A.ZIP", "b.zip"}));
  EXPECT_EQ(namesFound("AREA\\*.*"),
            (std::vector<std::string>{"A.ZIP", "C.TXT", "FILES.BAK", "FILES.BB1", "FILES.BBS",
                                      "b.zip", "files.bb2"}));
  // The question mark stands for the last character: 1, S and 2 match, while FILES.BAK fails on
  // its A.
  EXPECT_EQ(namesFound("AREA\\FILES.BB?"),
            (std::vector<std::string>{"FILES.BB1", "FILES.BBS", "files.bb2"}));
  // One character before the dot, which rules out the names that start with FILES.
  EXPECT_EQ(namesFound("AREA\\?.*"), (std::vector<std::string>{"A.ZIP", "C.TXT", "b.zip"}));
  EXPECT_EQ(namesFound("AREA\\*.ARJ"), std::vector<std::string>{});
  // A directory is not found even when its exact name is asked for, and the search still succeeds.
  EXPECT_EQ(namesFound("AREA\\DIR.ZIP"), std::vector<std::string>{});
  EXPECT_EQ(namesFound("AREA\\NONE.ZIP"), std::vector<std::string>{});
  EXPECT_EQ(namesFound("AREA\\B.ZIP"), std::vector<std::string>{"b.zip"});
  // A padded 8.3 name finds the file without the blanks.
  EXPECT_EQ(namesFound("AREA\\FILES   .BBS"), std::vector<std::string>{"FILES.BBS"});

  std::vector<DirEntry> entries = found("AREA\\*.ZIP");
  ASSERT_EQ(entries.size(), 2u);
  // The sizes belong to A.ZIP and b.zip in that order, so a mix-up between entries would show.
  EXPECT_EQ(entries[0].sizeBytes, 1u);
  EXPECT_EQ(entries[1].sizeBytes, 5u);
}

// On the subjects that run this case a leading dot hides a file. The memory file system follows
// that rule in the Windows build as well, since only the Windows disks are skipped.
TEST_P(FileSystemContract, HiddenFilesAreNeverFound) {
  if (const char* why = differsHere(
          {kWindowsDisks, "Windows hides a file by its attribute, not by a leading '.'"})) {
    GTEST_SKIP() << why;
  }
  layout().addFile("AREA\\.hidden.zip", "");
  layout().addFile("AREA\\SHOWN.ZIP", "");
  EXPECT_EQ(namesFound("AREA\\*.*"), std::vector<std::string>{"SHOWN.ZIP"});
  EXPECT_EQ(namesFound("AREA\\.HIDDEN.ZIP"), std::vector<std::string>{});
  // Hidden concerns the search alone: the file is there and opens for writing, and searchable is
  // the only one of these facts that is false.
  const NameFacts facts = files().nameFacts(pathOf("AREA\\.hidden.zip"));
  EXPECT_TRUE(facts.isFile());
  EXPECT_TRUE(facts.opensForReadWrite);
  EXPECT_FALSE(facts.searchable);
}

// Only possible where names that differ in letter case are different files; the rule decides which
// of them a name stands for.
TEST_P(FileSystemContract, OfTwoSpellingsTheExactOneWinsElseTheFirstInByteOrder) {
  if (const char* why = differsHere({kWindowsDisks, "NTFS holds one spelling of a name only"}))
    GTEST_SKIP() << why;
  layout().addFile("L\\Files.bbs", "first");
  layout().addFile("L\\files.bbs", "second");
  // FILES.BBS matches neither spelling exactly, so the first in byte order is taken: Files.bbs, as
  // F comes before f.
  EXPECT_EQ(namesFound("L\\FILES.BBS"), std::vector<std::string>{"Files.bbs"});
  EXPECT_EQ(namesFound("L\\files.bbs"), std::vector<std::string>{"files.bbs"});
  // A wildcard asks for no single name, so both files are listed.
  EXPECT_EQ(namesFound("L\\*.BBS"), (std::vector<std::string>{"Files.bbs", "files.bbs"}));
  // Opening must pick the same file as the search did, or the program would list one file and read
  // another.
  EXPECT_EQ(contentOf("L\\FILES.BBS"), "first");
  EXPECT_EQ(contentOf("L\\files.bbs"), "second");
}

// --- directories -----------------------------------------------------------------------

TEST_P(FileSystemContract, DirectoryTestTakesOnlyADirectory) {
  layout().addFile("Area\\FILE.TXT", "");
  EXPECT_TRUE(files().isDirectory(pathOf("AREA")));
  EXPECT_TRUE(files().isDirectory(pathOf("area\\")));
  EXPECT_FALSE(files().isDirectory(pathOf("AREA\\FILE.TXT")));
  EXPECT_FALSE(files().isDirectory(pathOf("NOPE")));
  // A missing directory on the way is a plain no as well, not a failure.
  EXPECT_FALSE(files().isDirectory(pathOf("NOPE\\AREA")));
}

// Follows private directories through their whole life: made, filled, emptied, filled again and
// removed with their contents, while a second one and a file outside serve as witnesses.
TEST_P(FileSystemContract, PrivateDirectoryIsNewAndGoesWithWhatIsInIt) {
  layout().addDirectory("TEMP");
  layout().addFile("KEEP.TXT", "kept");
  std::string first, second;
  ASSERT_TRUE(files().createPrivateDirectory(pathOf("TEMP"), &first).ok());
  // Asked for in another spelling and while the first still exists, so the two names must differ.
  ASSERT_TRUE(files().createPrivateDirectory(pathOf("temp"), &second).ok());
  EXPECT_NE(first, second);
  // rfind() with position 0 tests the beginning only. The result is a bare name without drive or
  // separators, and the caller joins it to the parent as done below.
  EXPECT_EQ(first.rfind("MLD", 0), 0u) << first;
  EXPECT_EQ(first.find_first_of("\\/:"), std::string::npos) << first;
  const std::string inside = "TEMP\\" + first;
  EXPECT_TRUE(files().isDirectory(pathOf(inside)));
  EXPECT_EQ(namesFound(inside + "\\*.*"), std::vector<std::string>{});

  put(*created(inside + "\\FILE_ID.DIZ", CreateMode::kExclusive), 0, "extracted");
  EXPECT_EQ(contentOf(inside + "\\file_id.diz"), "extracted");
  EXPECT_EQ(namesFound(inside + "\\*.*"), std::vector<std::string>{"FILE_ID.DIZ"});
  ASSERT_TRUE(files().emptyDirectory(pathOf(inside)).ok());
  EXPECT_TRUE(files().isDirectory(pathOf(inside)));
  // Error 2, because the directory itself is still there. After removeDirectoryTree() the same
  // question gives error 3, as the directory is gone too.
  EXPECT_EQ(contentOf(inside + "\\FILE_ID.DIZ"), "error 2");

  put(*created(inside + "\\AGAIN.TXT", CreateMode::kExclusive), 0, "again");
  ASSERT_TRUE(files().removeDirectoryTree(pathOf(inside)).ok());
  EXPECT_FALSE(files().isDirectory(pathOf(inside)));
  EXPECT_EQ(contentOf(inside + "\\AGAIN.TXT"), "error 3");
  // Removing the first directory must leave its neighbour in TEMP alone.
  EXPECT_TRUE(files().isDirectory(pathOf("TEMP\\" + second)));
  EXPECT_EQ(contentOf("KEEP.TXT"), "kept");

  std::string name;
  EXPECT_EQ(files().createPrivateDirectory(pathOf("NOWHERE"), &name).code, DosError::kPathNotFound);
}

// Neither call may treat a missing tree as work already done; both have to report it.
TEST_P(FileSystemContract, RemovingATreeThatIsNotThereIsPathNotFound) {
  if (const char* why = differsHere({kOverlays,
                                     "a dry run removes only the private directories it made, and "
                                     "refuses any other path with 5"})) {
    GTEST_SKIP() << why;
  }
  layout().addDirectory("TEMP");
  EXPECT_EQ(files().removeDirectoryTree(pathOf("TEMP\\GONE")).code, DosError::kPathNotFound);
  EXPECT_EQ(files().emptyDirectory(pathOf("TEMP\\GONE")).code, DosError::kPathNotFound);
  EXPECT_TRUE(files().isDirectory(pathOf("TEMP")));
}

// --- the one look at a name, the presence test and the read-only rule ------------------

TEST_P(FileSystemContract, NameFactsTellWhatTheSeparateCallsTell) {
  // The laid out files cover the answers of the table: an ordinary file, a read-only one, one
  // stored in small letters and a directory. The last two rows ask for names that do not exist.
  layout().addFile("AREA\\FILE.ZIP", "12345");
  layout().addFile("AREA\\RO.ZIP", "ro");
  layout().makeReadOnly("AREA\\RO.ZIP");
  layout().addFile("AREA\\lower.zip", "lower case");
  layout().addDirectory("AREA\\SUBDIR");
  using Kind = NameFacts::Kind;
  // One expected answer per name. Size 0 stands for directories and for names with nothing behind
  // them.
  struct Case {
    const char* name;
    Kind kind;
    bool readOnly;
    bool opens;
    bool searchable;
    std::uint64_t sizeBytes;
  };
  // RO.ZIP shows that the facts are independent of each other: it does not open for writing, yet a
  // search still finds it.
  const Case cases[] = {
      {"AREA\\FILE.ZIP", Kind::kFile, false, true, true, 5},
      {"area\\file.zip", Kind::kFile, false, true, true, 5},
      {"AREA\\RO.ZIP", Kind::kFile, true, false, true, 2},
      {"AREA\\LOWER.ZIP", Kind::kFile, false, true, true, 10},
      {"AREA\\SUBDIR", Kind::kDirectory, false, false, false, 0},
      {"AREA\\subdir", Kind::kDirectory, false, false, false, 0},
      {"AREA\\MISSING.ZIP", Kind::kNothing, false, false, false, 0},
      {"NODIR\\X.ZIP", Kind::kNothing, false, false, false, 0},
  };
  for (const Case& c : cases) {
    const std::string path = pathOf(c.name);
    const NameFacts looked = files().nameFacts(path);
    // The qualified name bypasses virtual dispatch and runs the base class's own version on the
    // same object. A subject that overrides nameFacts() must agree with it field by field, so a
    // change to one of the two has to be made in the other.
    const NameFacts composed = files().FileSystem::nameFacts(path);
    EXPECT_EQ(looked.kind, c.kind) << c.name;
    EXPECT_EQ(looked.readOnly, c.readOnly) << c.name;
    EXPECT_EQ(looked.opensForReadWrite, c.opens) << c.name;
    EXPECT_EQ(looked.searchable, c.searchable) << c.name;
    EXPECT_EQ(looked.sizeBytes, c.sizeBytes) << c.name;
    // The separate call must give the same answer as the field in the single look.
    EXPECT_EQ(files().opensForReadWrite(path), c.opens) << c.name;
    EXPECT_EQ(composed.kind, looked.kind) << c.name;
    EXPECT_EQ(composed.readOnly, looked.readOnly) << c.name;
    EXPECT_EQ(composed.opensForReadWrite, looked.opensForReadWrite) << c.name;
    EXPECT_EQ(composed.searchable, looked.searchable) << c.name;
    EXPECT_EQ(composed.sizeBytes, looked.sizeBytes) << c.name;
  }
}

// The counterpart to the refusals of a read-only file: opening it to read must still work, in
// another letter case too.
TEST_P(FileSystemContract, ReadOnlyFileOpensForReadingOnly) {
  layout().addFile("RO.DAT", "keep");
  layout().makeReadOnly("RO.DAT");
  std::unique_ptr<File> file = opened("ro.dat", OpenMode::kRead);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(readAll(*file), "keep");
  EXPECT_FALSE(files().opensForReadWrite(pathOf("RO.DAT")));
}

// The attribute belongs to the file and not to its name, so it has to move along. A subject that
// keeps read-only names in a list of its own must update that list on a rename.
TEST_P(FileSystemContract, ARenamedReadOnlyFileStaysReadOnly) {
  if (const char* why = differsHere({kOverlays,
                                     "a dry run refuses to move a read-only file (5): the program "
                                     "renames only files it has made itself"})) {
    GTEST_SKIP() << why;
  }
  layout().addFile("RO.DAT", "keep");
  layout().makeReadOnly("RO.DAT");
  ASSERT_TRUE(files().rename(pathOf("RO.DAT"), pathOf("MOVED.DAT")).ok());
  EXPECT_EQ(contentOf("MOVED.DAT"), "keep");
  EXPECT_FALSE(files().opensForReadWrite(pathOf("MOVED.DAT")));
  EXPECT_TRUE(files().nameFacts(pathOf("MOVED.DAT")).readOnly);
}

// --- advisory locks --------------------------------------------------------------------

TEST_P(FileSystemContract, ALockIsTakenWhereTheLockFileCanBe) {
  // Only the directory is laid out, not the lock file: taking the lock has to work when no such
  // file exists yet.
  layout().addDirectory("DATA");
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(files().lockFile(pathOf("DATA\\MELDITOR.LCK"), 0, &lock).ok());
  // Checked apart from the status, since a lock held by someone else is also reported as a
  // success, with a null pointer.
  EXPECT_NE(lock, nullptr);
}

TEST_P(FileSystemContract, ALockKeepsOutASecondUntilItsHolderLetsGo) {
  if (const char* why = differsHere({kMemories,
                                     "no other program shares the memory file system's files: its "
                                     "lock is always taken at once"})) {
    GTEST_SKIP() << why;
  }
  // The lock file exists from the start here, so that both attempts meet the same file.
  layout().addFile("DATA\\MELDITOR.LCK", "");
  std::unique_ptr<FileLock> first, second;
  ASSERT_TRUE(files().lockFile(pathOf("DATA\\MELDITOR.LCK"), 0, &first).ok());
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(files().lockFile(pathOf("data\\melditor.lck"), 0, &second).ok());
  // A lock that is already held is no error: the status is ok and the pointer stays null, so a
  // caller must test both. The other spelling must lead to the same lock.
  EXPECT_EQ(second, nullptr);
  // Destroying the holder's object is what releases the lock; there is no separate unlock call.
  first.reset();
  ASSERT_TRUE(files().lockFile(pathOf("data\\melditor.lck"), 0, &second).ok());
  EXPECT_NE(second, nullptr);
  // The file remains and is still empty after the lock was taken and released, and it can be read
  // while the second lock is held.
  EXPECT_EQ(contentOf("DATA\\MELDITOR.LCK"), "");
}

// The last argument ends each test's name with the subject's, such as Memory, in place of a bare
// index.
INSTANTIATE_TEST_SUITE_P(Every, FileSystemContract, kSubjects, nameOfSubject);

}  // namespace
