/*
 * Runs a BackgroundWriter against an in-memory file that can take blocks in small parts, fail at a
 * set byte or take nothing. Each test starts a writer on the file, hands it blocks with their
 * offsets and calls wait() before it looks at the file's bytes and call count. A write() that
 * returns ok means only that the block was taken; its failure comes out of a later write() or of
 * wait().
 */
#include "host/background_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A file that takes at most `perCall` bytes a write and fails the write that would reach
// byte `failFrom`.
class SlowFile : public File {
 public:
  std::string bytes;
  std::size_t perCall = 3;
  std::uint64_t failFrom = ~std::uint64_t{0};
  int calls = 0;

  Status readAt(std::uint64_t, std::span<std::uint8_t>, std::size_t* got) override {
    *got = 0;
    return Status::success();
  }
  Status writeAt(std::uint64_t offset, std::span<const std::uint8_t> data, std::size_t* put) override {
    ++calls;
    *put = 0;
    // The whole request is measured, not the part that would be taken: with failFrom 8, five bytes
    // at offset 5 reach 10 and fail with nothing stored.
    if (offset + data.size() > failFrom) return Status::failure(DosError::kDiskWrite, "write", path_);
    *put = std::min(data.size(), perCall);
    // A gap before the offset is filled with dots, so a block put in the wrong place shows up in
    // the compared text.
    if (bytes.size() < offset + *put) bytes.resize(offset + *put, '.');
    bytes.replace(offset, *put, reinterpret_cast<const char*>(data.data()), *put);
    return Status::success();
  }
  Status size(std::uint64_t* sizeBytes) override {
    *sizeBytes = bytes.size();
    return Status::success();
  }
  Status truncate(std::uint64_t) override { return Status::success(); }
  const std::string& path() const override { return path_; }

 private:
  std::string path_ = "OUT.TXT";
};

TEST(BackgroundWriter, WritesEachBlockWholeAtItsOffsetInTurn) {
  SlowFile file;
  std::unique_ptr<BackgroundWriter> writer = BackgroundWriter::start(file);
  ASSERT_NE(writer, nullptr);
  const std::vector<std::string> blocks = {"first block ", "the second ", "and a third"};
  std::uint64_t offset = 0;
  // One block is out at a time: each stays untouched until the next is handed over.
  for (const std::string& block : blocks) {
    ASSERT_TRUE(writer->write(offset, textBytes(block)).ok());
    offset += block.size();
  }
  EXPECT_TRUE(writer->wait().ok());
  EXPECT_EQ(file.bytes, "first block the second and a third");
  // At three bytes a call the blocks of 12, 11 and 11 bytes need four calls each.
  EXPECT_GT(file.calls, 3);  // the parts the file took were carried on
}

TEST(BackgroundWriter, AFailedWriteIsToldAndNothingMoreIsTaken) {
  SlowFile file;
  file.perCall = 100;
  file.failFrom = 8;
  const std::string first = "12345";
  const std::string second = "67890";
  const std::string third = "abcde";
  {
    std::unique_ptr<BackgroundWriter> writer = BackgroundWriter::start(file);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->write(0, textBytes(first)).ok());
    ASSERT_TRUE(writer->write(5, textBytes(second)).ok());  // taken: it fails on the thread
    Status refused = writer->write(10, textBytes(third));
    EXPECT_EQ(refused.code, DosError::kDiskWrite);
    EXPECT_EQ(refused.path, "OUT.TXT");
    EXPECT_EQ(writer->wait().code, DosError::kDiskWrite);
  }
  EXPECT_EQ(file.bytes, "12345");
  // The third block never reached the file: one call for the first block, one for the second,
  // which failed.
  EXPECT_EQ(file.calls, 2);
}

TEST(BackgroundWriter, AWriteThatTakesNothingIsAFailedWrite) {
  SlowFile file;
  // The file now reports success with zero bytes put; a writer that simply went on with the rest
  // would never finish.
  file.perCall = 0;
  std::unique_ptr<BackgroundWriter> writer = BackgroundWriter::start(file);
  ASSERT_NE(writer, nullptr);
  const std::string block = "text";
  ASSERT_TRUE(writer->write(0, textBytes(block)).ok());
  EXPECT_EQ(writer->wait().code, DosError::kDiskWrite);
}

}  // namespace
