/*
 * Runs readRecords over files of five-byte records and checks what reaches the callback, the
 * returned status and where the scan says it stopped. Each record repeats one fill character, so
 * decoding with fillOf turns a scan into a short string to compare. openFile writes through the
 * test host but opens through the file system it is given, which lets two tests put a
 * FaultingFileSystem in between to count reads or make them fail.
 */
#include "records/record_reader.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"

namespace {

constexpr std::size_t kRecordSize = 5;

char fillOf(std::span<const std::uint8_t> bytes) { return static_cast<char>(bytes[0]); }

class RecordReaderTest : public ::testing::Test {
 protected:
  // A file of one record per fill character, and a partial record after them.
  RecordFile openFile(FileSystem& files, const std::string& fills) {
    std::string content;
    for (char fill : fills) content += std::string(kRecordSize, fill);
    // The tail of two bytes is shorter than a record, so "abcdef" gives 32 bytes: six records and
    // a rest that must not be handed out.
    std::string path = testHost_.writeFile("data/RECS.DAT", content + "zz");
    RecordFile file;
    EXPECT_TRUE(file.open(files, path, OpenMode::kRead, kRecordSize).ok());
    return file;
  }

  TestHost testHost_;
};

TEST_F(RecordReaderTest, HandsOutEachRecordDecodedWithItsIndexFromTheFirstAsked) {
  struct Case {
    std::int64_t first;
    std::string expected;
    std::int64_t next;
  };
  // A start at or past the end succeeds with no records and leaves next where it began (9 stays
  // 9); a negative start counts as 0.
  for (const Case& c : {Case{0, "abcdef", 6}, Case{4, "ef", 6}, Case{6, "", 6},
                        Case{9, "", 9}, Case{-3, "abcdef", 6}}) {
    RecordFile file = openFile(testHost_.host().files, "abcdef");
    std::string seen;
    RecordScanEnd end;
    Status status = readRecords(file, c.first, fillOf, [&](char fill, std::int64_t at) {
      EXPECT_EQ(at, std::max<std::int64_t>(c.first, 0) + static_cast<std::int64_t>(seen.size()));
      seen += fill;
    }, &end);
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(seen, c.expected) << "first " << c.first;
    EXPECT_EQ(end.next, c.next) << "first " << c.first;
  }
}

TEST_F(RecordReaderTest, CallbackThatAnswersFalseStopsTheScanWithSuccess) {
  RecordFile file = openFile(testHost_.host().files, "abcdef");
  std::string seen;
  RecordScanEnd end;
  Status status = readRecords(file, 0, fillOf, [&](char fill, std::int64_t) {
    seen += fill;
    // The 'c' is already in seen when the answer is given, so it counts as handed out: index 2,
    // next 3.
    return fill != 'c';
  }, &end);
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(seen, "abc");
  EXPECT_EQ(end.next, 3);
}

TEST_F(RecordReaderTest, ReadsInBlocksNotRecordByRecord) {
  FaultingFileSystem spy(testHost_.host().files);
  RecordFile file = openFile(spy, std::string(3000, 'r'));
  std::int64_t records = 0;
  Status status = readRecords(file, 0, fillOf, [&](char, std::int64_t) { ++records; });
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(records, 3000);
  // 15,000 bytes: one block of the scan.
  EXPECT_EQ(spy.count("read", "RECS.DAT"), 1);
}

TEST_F(RecordReaderTest, FailedReadEndsTheScanAtTheRecordItCouldNotRead) {
  FaultingFileSystem spy(testHost_.host().files);
  RecordFile file = openFile(spy, std::string(20000, 'r'));
  // The read at offset 0 still works, so the first block arrives; the file is larger than one
  // block, and the read after it fails.
  spy.failRead = [](const std::string&, std::uint64_t offset) { return offset > 0; };
  std::int64_t records = 0;
  RecordScanEnd end;
  Status status =
      readRecords(file, 0, fillOf, [&](char, std::int64_t) { ++records; }, &end);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.code, DosError::kDiskRead);
  EXPECT_GT(records, 0);
  EXPECT_LT(records, 20000);
  // The scan began at 0, so the number of records handed out is also the index of the first one
  // not read.
  EXPECT_EQ(end.next, records);
}

}  // namespace
