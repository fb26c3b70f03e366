#include "view/text_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testkit/memory_file_system.h"

namespace {

// A text of several blocks, made in pieces through the room and appended, reaches the
// file whole and in order, written on the file's own thread or not, and only a committed
// file takes the target's name.
TEST(TextBlock, SeveralBlocksReachTheFileWholeAndInOrder) {
  for (bool writeBehind : {false, true}) {
    MemoryFileSystem files;
    std::string expected;
    {
      ReplacingFile file(files, "OUT.TXT", writeBehind);
      ASSERT_TRUE(file.open().ok());
      TextSink sink(&file);
      TextBlock block(sink);
      for (int n = 0; expected.size() < 3 * ReplacingFile::kBlockBytes + 12345; ++n) {
        const std::string piece = "record " + std::to_string(n) + " of the text\n";
        if (n % 2 == 0) {
          block.append(piece);
        } else {
          char* at = block.reserve(piece.size() + 64);
          std::memcpy(at, piece.data(), piece.size());
          block.commit(at + piece.size());
        }
        expected += piece;
      }
      ASSERT_TRUE(block.flush().ok());
      EXPECT_EQ(files.text("OUT.TXT"), "");
      ASSERT_TRUE(sink.finish().ok());
    }
    EXPECT_EQ(files.text("OUT.TXT"), expected) << writeBehind;
    EXPECT_EQ(files.files.size(), 1u) << writeBehind;
  }
}

// A text larger than a block, from the environment, is taken whole.
TEST(TextBlock, ATextLargerThanABlockIsTakenWhole) {
  std::string sent;
  TextSink sink([&sent](std::string_view text) { sent += text; });
  TextBlock block(sink);
  block.append("head ");
  const std::string large(ReplacingFile::kBlockBytes + TextBlock::kSlackBytes + 7, 'x');
  block.append(large);
  block.append(" tail");
  ASSERT_TRUE(block.flush().ok());
  ASSERT_TRUE(sink.finish().ok());
  EXPECT_EQ(sent, "head " + large + " tail");
}

}  // namespace
