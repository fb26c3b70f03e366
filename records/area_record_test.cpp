/*
 * Pins the byte layout of an area record by checking the encoder and decoder against records built
 * by hand. putText lays down the length-prefixed text form on its own, so a mistake in the encoder
 * cannot also slip into the expected bytes. The tests go from a full round trip, through the bytes
 * that encoding must leave alone, to overlong lengths and input that ends early.
 */
#include "records/area_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The caller must leave text.size() + 1 bytes free from offset on, since neither the room nor the
// length is checked here.
void putText(Bytes& bytes, std::size_t offset, std::string_view text) {
  bytes[offset] = static_cast<std::uint8_t>(text.size());
  for (char c : text) bytes[++offset] = static_cast<std::uint8_t>(c);
}

TEST(AreaRecordLayout, EncodesAndDecodesTheUsedFieldsAtTheirOffsets) {
  AreaRecord area;
  area.areaName = "`0FUtilities";
  area.baseName = "UTIL";
  area.fileDir = "C:\\FILES\\UTIL\\";
  // 8 | 1 gives the 9 expected at byte 105; the extra bit shows that isCdRom tests one bit and not
  // the whole byte.
  area.areaFlags = AreaRecord::kCdRomFlag | 1;
  area.cdLabel = "GAMESDISK01";
  area.baseDir = "C:\\QV\\FB\\";

  Bytes expected(AreaRecord::kSize, 0);
  putText(expected, 0, "`0FUtilities");
  putText(expected, 41, "UTIL");
  putText(expected, 59, "C:\\FILES\\UTIL\\");
  expected[105] = 9;
  putText(expected, 312, "GAMESDISK01");
  putText(expected, 328, "C:\\QV\\FB\\");
  Bytes bytes(AreaRecord::kSize, 0);
  encodeAreaRecord(area, bytes);
  EXPECT_EQ(bytes, expected);

  AreaRecord back = decodeAreaRecord(bytes);
  EXPECT_EQ(back.areaName, area.areaName);
  EXPECT_EQ(back.baseName, "UTIL");
  EXPECT_EQ(back.fileDir, area.fileDir);
  EXPECT_TRUE(back.isCdRom());
  EXPECT_EQ(back.cdLabel, "GAMESDISK01");
  EXPECT_EQ(back.baseDir, area.baseDir);
}

TEST(AreaRecordLayout, EncodingLeavesTheBytesBetweenFieldsAlone) {
  // A non-zero fill makes stray writes visible, and it also shows that an empty baseName is zeroed
  // up to byte 58, not just given a zero length.
  Bytes bytes(AreaRecord::kSize, 0x5A);
  encodeAreaRecord(AreaRecord{}, bytes);
  for (std::size_t i = 106; i < 312; ++i) EXPECT_EQ(bytes[i], 0x5A) << i;
  EXPECT_EQ(bytes[58], 0);  // the last byte baseName may use
}

// Texts without a stated capacity stop one byte before the next used field, and the last
// at the record's end.
TEST(AreaRecordLayout, OversizedLengthBytesStopBeforeTheNextField) {
  Bytes bytes(AreaRecord::kSize, 'z');
  // 255 exceeds each capacity, so the sizes below are the clamps: for baseName 59 - 41 - 1 = 17,
  // for baseDir 411 - 328 - 1 = 82.
  for (std::size_t offset : {0u, 41u, 59u, 312u, 328u}) bytes[offset] = 255;
  AreaRecord area = decodeAreaRecord(bytes);
  EXPECT_EQ(area.areaName.size(), 40u);
  EXPECT_EQ(area.baseName.size(), 17u);
  EXPECT_EQ(area.fileDir.size(), 45u);
  EXPECT_EQ(area.cdLabel.size(), 15u);
  EXPECT_EQ(area.baseDir.size(), 82u);

  AreaRecord longTexts;
  longTexts.baseName = std::string(30, 'B');
  Bytes out(AreaRecord::kSize, 0);
  encodeAreaRecord(longTexts, out);
  EXPECT_EQ(out[41], 17);
  EXPECT_EQ(out[58], 'B');
  EXPECT_EQ(out[59], 0);
}

TEST(AreaRecordLayout, ShortInputNeverReadsPastItsEnd) {
  Bytes bytes(AreaRecord::kSize, 0);
  putText(bytes, 41, "UTIL");
  putText(bytes, 328, "C:\\QV\\FB\\");
  bytes[105] = 8;
  // The length byte still says 9, so the decoder has to stop at the end of the input instead.
  Bytes cut(bytes.begin(), bytes.begin() + 332);  // baseDir's length byte and 3 characters
  AreaRecord area = decodeAreaRecord(cut);
  EXPECT_EQ(area.baseName, "UTIL");
  EXPECT_TRUE(area.isCdRom());
  EXPECT_EQ(area.baseDir, "C:\\");

  // 50 bytes end inside baseName, so the flags and baseDir lie wholly outside and come back as
  // zero and empty.
  AreaRecord none = decodeAreaRecord(Bytes(50, 0));
  EXPECT_EQ(none.areaFlags, 0);
  EXPECT_EQ(none.baseDir, "");
}

}  // namespace
