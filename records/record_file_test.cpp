/*
 * Checks record files and their scanner on 7-byte records, each filled with one character, so that
 * file contents can be written and compared as short strings. The fixture puts a file on the test
 * host and opens it; tests that write close it again and compare its whole content. The failing
 * read is set up on an in-memory file system instead, where the offset that fails can be chosen.
 */
#include "records/record_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"
#include "testkit/memory_file_system.h"

namespace {

constexpr std::size_t kRecordSize = 7;

std::vector<std::uint8_t> recordOf(char fill) {
  return std::vector<std::uint8_t>(kRecordSize, static_cast<std::uint8_t>(fill));
}
std::string recordsText(const std::string& fills) {
  std::string text;
  for (char fill : fills) text += std::string(kRecordSize, fill);
  return text;
}

// openFile writes the given bytes to the test host and opens them for reading and writing;
// content() reads them from the host again, not through the RecordFile.
class RecordFileTest : public ::testing::Test {
 protected:
  RecordFile openFile(const std::string& content) {
    path_ = testHost_.writeFile("data/RECS.DAT", content);
    RecordFile file;
    EXPECT_TRUE(file.open(testHost_.host().files, path_, OpenMode::kReadWrite, kRecordSize).ok());
    return file;
  }
  std::string content() const { return testHost_.readFile("data/RECS.DAT"); }

  TestHost testHost_;
  std::string path_;
};

// Two records and 3 more bytes make 17 bytes, and 17 / 7 rounds down to 2.
TEST_F(RecordFileTest, PartialTrailingRecordIsNotARecord) {
  RecordFile file = openFile(recordsText("ab") + "xyz");
  std::int64_t records = -1;
  ASSERT_TRUE(file.count(&records).ok());
  EXPECT_EQ(records, 2);

  std::vector<std::uint8_t> buffer(kRecordSize);
  ASSERT_TRUE(file.read(1, buffer).ok());
  EXPECT_EQ(buffer, recordOf('b'));
  EXPECT_EQ(file.read(2, buffer).code, DosError::kDiskRead);  // the partial one
  EXPECT_EQ(file.read(40, buffer).code, DosError::kDiskRead);
}

TEST_F(RecordFileTest, OpeningAMissingFileFails) {
  RecordFile file;
  Status status = file.open(testHost_.host().files, testHost_.path("NONE.DAT"),
                            OpenMode::kReadWrite, kRecordSize);
  EXPECT_EQ(status.code, DosError::kFileNotFound);
  EXPECT_FALSE(file.isOpen());
}

TEST_F(RecordFileTest, WritesOverwriteInPlaceOrAppendAndNothingElse) {
  RecordFile file = openFile(recordsText("abc"));
  ASSERT_TRUE(file.write(1, recordOf('B')).ok());
  std::int64_t at = -1;
  ASSERT_TRUE(file.append(recordOf('d'), &at).ok());
  EXPECT_EQ(at, 3);
  // The file holds 4 records here, so index 4 appends; index 6 below would then skip record 5.
  ASSERT_TRUE(file.write(4, recordOf('e')).ok());
  // Beyond the end would leave a gap of undefined bytes: refused.
  EXPECT_EQ(file.write(6, recordOf('g')).code, DosError::kDiskWrite);
  EXPECT_EQ(file.write(-1, recordOf('g')).code, DosError::kDiskWrite);
  file.close();
  EXPECT_EQ(content(), recordsText("aBcde"));
}

TEST_F(RecordFileTest, AppendAfterPartialTrailingRecordReplacesIt) {
  RecordFile file = openFile(recordsText("a") + "xy");
  // The 9 bytes count as 1 record, so the new one goes to byte 7 and covers the 2 stray bytes; the
  // file then ends at byte 14.
  ASSERT_TRUE(file.append(recordOf('b')).ok());
  file.close();
  EXPECT_EQ(content(), recordsText("ab"));
}

TEST_F(RecordFileTest, ScannerHandsOutEveryWholeRecordFromTheFirstAsked) {
  // 10 records and a partial one, in blocks of 3 records.
  std::string fills = "0123456789";
  RecordFile file = openFile(recordsText(fills) + "zz");
  // From 0 the blocks hold 3, 3, 3 and 1 records, from 4 they hold 3 and 3; 10 and 15 lie at or
  // past the end and hand out nothing.
  for (bool readAhead : {false, true}) for (std::int64_t first : {0, 4, 9, 10, 15}) {
    RecordScanner scanner(file, first, 3 * kRecordSize);
    if (readAhead) scanner.readAhead();  // the next block read on a second thread
    std::span<const std::uint8_t> record;
    std::int64_t index = -1;
    std::int64_t expected = first;
    while (scanner.next(&record, &index)) {
      ASSERT_EQ(index, expected);
      EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.end()),
                recordOf(fills[static_cast<std::size_t>(index)]));
      ++expected;
    }
    EXPECT_TRUE(scanner.status().ok());
    // When nothing is handed out, expected stays at first, so 15 is compared with 15.
    EXPECT_EQ(expected, std::max<std::int64_t>(first, 10)) << "first " << first << " " << readAhead;
  }
}

TEST(RecordScannerReadAhead, AFailedReadOfABlockReadAheadEndsTheScanThereWithItsError) {
  MemoryFileSystem memory;
  memory.addFile("RECS.DAT", recordsText("0123456789"));
  FaultingFileSystem files{memory};
  // Byte 42 is where the third block starts, so records 0 to 5 come out before the error shows.
  files.failRead = [](const std::string&, std::uint64_t offset) { return offset == 6 * kRecordSize; };
  RecordFile file;
  ASSERT_TRUE(file.open(files, "RECS.DAT", OpenMode::kRead, kRecordSize).ok());
  RecordScanner scanner(file, 0, 3 * kRecordSize);
  scanner.readAhead();
  std::span<const std::uint8_t> record;
  std::int64_t index = -1;
  std::int64_t handedOut = 0;
  while (scanner.next(&record, &index)) ++handedOut;
  EXPECT_EQ(handedOut, 6);
  EXPECT_EQ(scanner.status().code, 100);
}

TEST_F(RecordFileTest, ScannerOfEmptyFileEndsAtOnce) {
  RecordFile file = openFile("");
  RecordScanner scanner(file, 0);
  std::span<const std::uint8_t> record;
  std::int64_t index = 0;
  // The count is 0, so the scan ends before a block is read and the status stays a success.
  EXPECT_FALSE(scanner.next(&record, &index));
  EXPECT_TRUE(scanner.status().ok());
}

}  // namespace
