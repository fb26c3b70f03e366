/*
 * These tests pin down how an in-memory file system behaves when it stands in for a disk. Setup
 * goes through addFile and the directories set; the calls under test then go through open, create,
 * remove, rename and the File handles. The expectations read what the object recorded, such as
 * read, created, removed and changes. A handle counts as open until its unique_ptr is reset, and
 * that decides whether a name can be removed or renamed.
 */
#include "testkit/memory_file_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(MemoryFileSystem, RemembersWhatWasReadCreatedAndRemoved) {
  MemoryFileSystem files;
  files.addFile("A.TXT", "alpha");
  files.addFile("B.TXT", "beta");
  std::unique_ptr<File> file;
  ASSERT_TRUE(files.open("A.TXT", OpenMode::kRead, &file).ok());
  std::uint8_t buffer[8] = {};
  std::size_t got = 0;
  // Reading from offset 1 of the five bytes of alpha fills 4 of the buffer's 8 bytes and ends at
  // byte 5, which is the furthestReadByte expected below.
  ASSERT_TRUE(file->readAt(1, buffer, &got).ok());
  EXPECT_EQ(got, 4u);
  file.reset();
  ASSERT_TRUE(files.create("C.TXT", CreateMode::kExclusive, &file).ok());
  std::size_t put = 0;
  ASSERT_TRUE(file->writeAt(0, textBytes("gamma"), &put).ok());
  file.reset();
  ASSERT_TRUE(files.remove("B.TXT").ok());

  // B.TXT was added and removed but not opened, so it stays out of read; the two addFile calls do
  // not count as created.
  EXPECT_EQ(files.read, (std::set<std::string, std::less<>>{"A.TXT"}));
  EXPECT_EQ(files.created, std::vector<std::string>{"C.TXT"});
  EXPECT_EQ(files.removed, std::vector<std::string>{"B.TXT"});
  EXPECT_EQ(files.text("C.TXT"), "gamma");
  EXPECT_EQ(files.furthestReadByte, 5u);
  EXPECT_EQ(files.openFiles(), 0);
}

TEST(MemoryFileSystem, AChangeStampsTheFileWithTheClockAndAlwaysMovesItOn) {
  MemoryFileSystem files;
  std::unique_ptr<File> file;
  ASSERT_TRUE(files.create("A.TXT", CreateMode::kTruncate, &file).ok());
  FileFacts first;
  ASSERT_TRUE(file->facts(&first).ok());
  EXPECT_EQ(first.modifiedNs, files.nowNs);
  // No tick comes between create and this write, so the clock alone would give an equal stamp; the
  // test wants a strictly later one.
  std::size_t put = 0;
  ASSERT_TRUE(file->writeAt(0, textBytes("x"), &put).ok());
  FileFacts second;
  ASSERT_TRUE(files.facts("A.TXT", &second).ok());
  EXPECT_GT(second.modifiedNs, first.modifiedNs) << "the same tick, yet another version";
  files.tick();
  ASSERT_TRUE(file->truncate(0).ok());
  FileFacts third;
  ASSERT_TRUE(files.facts("A.TXT", &third).ok());
  // After a tick the stamp is the clock's value again, so one tick has to carry the clock beyond
  // the extra step the write took.
  EXPECT_EQ(third.modifiedNs, files.nowNs);
  EXPECT_FALSE(sameVersion(second, third));
}

TEST(MemoryFileSystem, AnOpenFileIsNeitherRemovedNorRenamed) {
  MemoryFileSystem files;
  files.addFile("A.TXT", "alpha");
  std::unique_ptr<File> file;
  ASSERT_TRUE(files.open("A.TXT", OpenMode::kReadWrite, &file).ok());
  EXPECT_EQ(files.remove("A.TXT").code, DosError::kAccessDenied);
  EXPECT_EQ(files.rename("A.TXT", "B.TXT").code, DosError::kAccessDenied);
  // Closing the handle lifts the refusal: the same rename passes right after it, and the old name
  // then gives kFileNotFound instead of kAccessDenied.
  file.reset();
  ASSERT_TRUE(files.rename("A.TXT", "B.TXT").ok());
  EXPECT_EQ(files.text("B.TXT"), "alpha");
  EXPECT_EQ(files.remove("A.TXT").code, DosError::kFileNotFound);
}

TEST(MemoryFileSystem, ReadOnlyItRefusesEveryChangeAndCountsIt) {
  MemoryFileSystem files;
  files.writable = false;
  files.addFile("A.TXT", "alpha");
  files.directories.insert("/tmp");
  std::unique_ptr<File> file;
  std::string name;
  EXPECT_EQ(files.create("B.TXT", CreateMode::kTruncate, &file).code, DosError::kAccessDenied);
  EXPECT_EQ(files.remove("A.TXT").code, DosError::kAccessDenied);
  EXPECT_EQ(files.createPrivateDirectory("/tmp", &name).code, DosError::kAccessDenied);
  ASSERT_TRUE(files.open("A.TXT", OpenMode::kReadWrite, &file).ok());
  // It starts at 1 so that the 0 expected below shows writeAt sets the count even when it refuses.
  std::size_t put = 1;
  EXPECT_EQ(file->writeAt(0, textBytes("x"), &put).code, DosError::kAccessDenied);
  EXPECT_EQ(put, 0u);
  // The four are create, remove, createPrivateDirectory and writeAt. Opening for read and write
  // succeeded and is not counted.
  EXPECT_EQ(files.changes, 4);
  EXPECT_EQ(files.text("A.TXT"), "alpha");
}

TEST(MemoryFileSystem, APrivateDirectoryGoesWithWhatIsInIt) {
  MemoryFileSystem files;
  files.directories.insert("/tmp");
  std::string name;
  ASSERT_TRUE(files.createPrivateDirectory("/tmp", &name).ok());
  std::string dir = "/tmp/" + name;
  EXPECT_TRUE(files.isDirectory(dir));
  files.addFile(dir + "/FILE_ID.DIZ", "text");
  files.addFile("/tmp/KEEP", "kept");
  ASSERT_TRUE(files.emptyDirectory(dir).ok());
  EXPECT_TRUE(files.isDirectory(dir));
  EXPECT_EQ(files.removed, std::vector<std::string>{dir + "/FILE_ID.DIZ"});
  ASSERT_TRUE(files.removeDirectoryTree(dir).ok());
  EXPECT_FALSE(files.isDirectory(dir));
  EXPECT_EQ(files.text("/tmp/KEEP"), "kept");
}

}  // namespace

namespace {

// The one look tells what the separate calls of this file system tell.
TEST(MemoryFileSystemNameFacts, TellWhatTheSeparateCallsTell) {
  MemoryFileSystem files;
  files.addFile("C:\\AREA\\A.ZIP", "abc");
  files.directories.insert("C:\\AREA\\SUB");
  for (const char* path : {"C:\\AREA\\A.ZIP", "C:\\AREA\\SUB", "C:\\AREA\\NONE.ZIP"}) {
    const NameFacts looked = files.nameFacts(path);
    // The qualified name skips virtual dispatch and runs the base class's version, to compare with
    // the one above.
    const NameFacts composed = files.FileSystem::nameFacts(path);
    EXPECT_EQ(looked.kind, composed.kind) << path;
    EXPECT_EQ(looked.opensForReadWrite, composed.opensForReadWrite) << path;
    EXPECT_EQ(looked.searchable, composed.searchable) << path;
    EXPECT_EQ(looked.sizeBytes, composed.sizeBytes) << path;
  }
  EXPECT_TRUE(files.nameFacts("C:\\AREA\\A.ZIP").isFile());
  EXPECT_TRUE(files.nameFacts("C:\\AREA\\SUB").isDirectory());
}

// A wildcard search finds the files right inside the pattern's directory.
TEST(MemoryFileSystemSearch, WildcardsMatchTheFilesOfTheDirectoryInByteOrder) {
  MemoryFileSystem files;
  for (const char* path : {"C:\\AREA\\FILES.BB1", "C:\\AREA\\FILES.BBS", "C:\\AREA\\files.bb2",
                           "C:\\AREA\\FILES.BAK", "C:\\AREA\\SUB\\FILES.BB3", "C:\\OTHER\\FILES.BB4"}) {
    files.addFile(path, "");
  }
  std::vector<DirEntry> found;
  ASSERT_TRUE(files.findFiles("C:\\AREA\\FILES.BB?", &found).ok());
  std::vector<std::string> names;
  for (const DirEntry& entry : found) names.push_back(entry.name);
  // Letter case does not matter to the match but does to the order: F (0x46) sorts before f
  // (0x66), so files.bb2 comes last although 2 precedes S.
  EXPECT_EQ(names, (std::vector<std::string>{"FILES.BB1", "FILES.BBS", "files.bb2"}));
}

}  // namespace

// A drive's root is a directory; a one-letter name on a drive ("C:S", relative to the
// drive's current directory) is a name like any other, there only when made.
TEST(MemoryFileSystemRoots, ADriveRootIsADirectoryAndAOneLetterNameOnADriveIsNot) {
  MemoryFileSystem files;
  EXPECT_TRUE(files.isDirectory("C:"));
  EXPECT_TRUE(files.isDirectory("C:\\"));
  EXPECT_FALSE(files.isDirectory("C:S"));
  EXPECT_FALSE(files.isDirectory("\xC3:\\"));  // no drive letter
  // Once inserted, the same text is a directory, so it was refused above for being absent and not
  // for its form.
  files.directories.insert("C:S");
  EXPECT_TRUE(files.isDirectory("C:S"));
}
