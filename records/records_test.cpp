/*
 * These tests pin the byte layout of four record types: file, extended description, file index and
 * short message. Most build a sample record and the bytes expected for it by hand, then compare
 * the encoder's output with those bytes and decode them back. Others damage or shorten the bytes,
 * to show that length bytes are clamped and that bytes beyond the span read as zeros. The partial
 * decoders for listings and description lines are held to the results of the whole-record decoders
 * on the same inputs.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "records/ext_desc_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "records/host_config.h"
#include "records/short_message_record.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the values one after another from offset. There is no bounds check, so the caller's
// buffer must already be long enough.
void put(Bytes& bytes, std::size_t offset, std::initializer_list<std::uint8_t> values) {
  for (std::uint8_t value : values) bytes[offset++] = value;
}
// Writes a length byte and then the characters, and leaves the rest of the field as it was. The
// expected buffers therefore start out filled with zeros, which is what the encoders write after a
// text.
void putText(Bytes& bytes, std::size_t offset, std::string_view text) {
  bytes[offset] = static_cast<std::uint8_t>(text.size());
  for (char c : text) bytes[++offset] = static_cast<std::uint8_t>(c);
}

// Fills the buffer with 0xEE before encoding. A byte the encoder fails to write keeps that value
// and shows up in the comparison, where a buffer of zeros could hide it.
template <typename Record, typename Encode>
Bytes encoded(const Record& record, Encode encode, std::size_t size) {
  Bytes bytes(size, 0xEE);
  encode(record, bytes);
  return bytes;
}

// The numbers have different bytes or a negative sign, so a swapped byte order, a wrong width or
// two exchanged fields changes the result. sampleFileRecordBytes spells out the same values, and
// the two must be changed together.
FileRecord sampleFileRecord() {
  FileRecord record;
  record.name = "FOO     .ZIP";
  record.description = "A fine tool";
  record.extDescIndex = 0x01020304;
  record.size = -2;
  record.uploadDate = 0x11223344;
  record.fileDate = 0x55667788;
  record.reservedA = 7;
  record.flags = 41;
  record.points = 0xBEEF;
  record.reservedB = 0x0102;
  record.uploader = "MLD 1.10";
  record.reservedC = -1;
  for (std::size_t i = 0; i < record.reservedTail.size(); ++i) {
    record.reservedTail[i] = static_cast<std::uint8_t>(0xA0 + i);
  }
  return record;
}

// The offsets are written as plain numbers, apart from the codec's own constants, so that a
// shifted field cannot move both sides at once. A text field takes its capacity plus one length
// byte: the description starts at 13 and holds 45 characters, so the next field starts at 13 + 46
// = 59.
Bytes sampleFileRecordBytes() {
  Bytes bytes(FileRecord::kSize, 0);
  putText(bytes, 0, "FOO     .ZIP");
  putText(bytes, 13, "A fine tool");
  put(bytes, 59, {0x04, 0x03, 0x02, 0x01});
  // The size -2 as a little-endian two's complement number.
  put(bytes, 63, {0xFE, 0xFF, 0xFF, 0xFF});
  put(bytes, 67, {0x44, 0x33, 0x22, 0x11});
  put(bytes, 71, {0x88, 0x77, 0x66, 0x55});
  put(bytes, 75, {7, 0, 0, 0});
  put(bytes, 79, {41});
  put(bytes, 80, {0xEF, 0xBE});
  put(bytes, 82, {0x02, 0x01});
  putText(bytes, 84, "MLD 1.10");
  put(bytes, 121, {0xFF, 0xFF, 0xFF, 0xFF});
  for (std::size_t i = 0; i < 20; ++i) bytes[125 + i] = static_cast<std::uint8_t>(0xA0 + i);
  return bytes;
}

TEST(FileRecordLayout, EncodesEveryFieldAtItsOffset) {
  EXPECT_EQ(encoded(sampleFileRecord(), encodeFileRecord, FileRecord::kSize),
            sampleFileRecordBytes());
}

// Decoding and encoding again must give back the same bytes, reserved fields included, so
// rewriting a record loses nothing the program does not interpret.
TEST(FileRecordLayout, DecodesWhatItEncodes) {
  Bytes bytes = sampleFileRecordBytes();
  FileRecord record = decodeFileRecord(bytes);
  EXPECT_EQ(record.name, "FOO     .ZIP");
  EXPECT_EQ(record.description, "A fine tool");
  EXPECT_EQ(record.extDescIndex, 0x01020304);
  EXPECT_EQ(record.size, -2);
  EXPECT_EQ(record.uploadDate, 0x11223344);
  EXPECT_EQ(record.fileDate, 0x55667788);
  EXPECT_EQ(record.reservedA, 7);
  EXPECT_EQ(record.flags, 41);
  EXPECT_EQ(record.points, 0xBEEF);
  EXPECT_EQ(record.reservedB, 0x0102);
  EXPECT_EQ(record.uploader, "MLD 1.10");
  EXPECT_EQ(record.reservedC, -1);
  EXPECT_EQ(record.reservedTail, sampleFileRecord().reservedTail);
  EXPECT_EQ(encoded(record, encodeFileRecord, FileRecord::kSize), bytes);
}

TEST(FileRecordLayout, ClampsLengthBytesToTheirFields) {
  Bytes bytes(FileRecord::kSize, 'x');
  // The three length bytes lie above their capacities, the last by just one: 37 against 36.
  // Without the clamp a text would run on into the next field.
  bytes[0] = 200;   // name, capacity 12
  bytes[13] = 255;  // description, capacity 45
  bytes[84] = 37;   // uploader, capacity 36
  FileRecord record = decodeFileRecord(bytes);
  EXPECT_EQ(record.name.size(), 12u);
  EXPECT_EQ(record.description.size(), 45u);
  EXPECT_EQ(record.uploader.size(), 36u);
}

TEST(FileRecordLayout, ShortInputReadsAsZerosAndNeverPastItsEnd) {
  Bytes whole = sampleFileRecordBytes();
  Bytes cut(whole.begin(), whole.begin() + 20);  // the name and 6 bytes of the description
  FileRecord record = decodeFileRecord(cut);
  EXPECT_EQ(record.name, "FOO     .ZIP");
  // The length byte still says 11, but the 20 bytes end after 20 - 13 - 1 = 6 characters, so the
  // text stops there.
  EXPECT_EQ(record.description, "A fine");
  EXPECT_EQ(record.extDescIndex, 0);
  EXPECT_EQ(record.uploader, "");

  FileRecord empty = decodeFileRecord({});
  EXPECT_EQ(empty.name, "");
  EXPECT_EQ(empty.size, 0);
}

TEST(FileRecordLayout, ListingReadsTheListedFieldsAsTheWholeRecordDoes) {
  Bytes clamped(FileRecord::kSize, 'x');
  clamped[0] = 200;
  clamped[13] = 255;
  const Bytes whole = sampleFileRecordBytes();
  // Cut inside the upload date: its two bytes past the end read as zeros.
  const Bytes cutInNumber(whole.begin(), whole.begin() + 69);
  // The inputs cover a complete record, oversized length bytes, a cut inside a text, a cut inside
  // a number and no bytes at all. decodeFileListing must agree with decodeFileRecord on each of
  // them.
  const std::vector<Bytes> inputs = {whole, clamped, Bytes(whole.begin(), whole.begin() + 20),
                                     cutInNumber, Bytes{}};
  for (const Bytes& bytes : inputs) {
    const FileRecord record = decodeFileRecord(bytes);
    const FileListing listing = decodeFileListing(bytes);
    EXPECT_EQ(listing.name, record.name) << bytes.size();
    EXPECT_EQ(listing.description, record.description) << bytes.size();
    EXPECT_EQ(listing.extDescIndex, record.extDescIndex) << bytes.size();
    EXPECT_EQ(listing.size, record.size) << bytes.size();
    EXPECT_EQ(listing.uploadDate, record.uploadDate) << bytes.size();
    EXPECT_EQ(listing.flags, record.flags) << bytes.size();
  }
  // The date starts at 67, so only its two low bytes, 0x44 and 0x33, are left in the 69 bytes.
  EXPECT_EQ(decodeFileListing(cutInNumber).uploadDate, 0x3344);
}

// The 100 bytes end inside the uploader field, which runs from 84 to 120. The part that fits must
// equal the start of a full encoding, and the rest is dropped.
TEST(FileRecordLayout, EncodingIntoShortSpanWritesOnlyWhatFits) {
  Bytes small(100, 0xEE);
  encodeFileRecord(sampleFileRecord(), small);
  Bytes whole = sampleFileRecordBytes();
  EXPECT_EQ(small, Bytes(whole.begin(), whole.begin() + 100));
}

TEST(FileRecordLayout, TextLongerThanFieldIsCutAndUnusedCharactersZeroed) {
  FileRecord record;
  record.uploader = "ABC";
  Bytes bytes = encoded(record, encodeFileRecord, FileRecord::kSize);
  EXPECT_EQ(bytes[84], 3);
  EXPECT_EQ(bytes[85], 'A');
  // The three letters fill 85 to 87, so 88 to 120 is the unused part of the field. encoded put
  // 0xEE there, which the encoder must overwrite with zeros.
  for (std::size_t i = 88; i < 121; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

// The second line is empty, to show that an empty line keeps its place among the five. The first
// and last bytes of the reserved tail are marked, so both ends of it are checked.
ExtDescRecord sampleExtDescRecord() {
  ExtDescRecord record;
  record.name = "README  ";
  record.lines = {"one", "", "three", "four", "five"};
  record.next = 9;
  record.reservedTail[0] = 1;
  record.reservedTail[9] = 2;
  return record;
}

// The five lines follow the name at steps of 46 bytes, a length byte and 45 characters each: 13,
// 59, 105, 151 and 197. The link to the next record comes at 243 and the reserved tail from 247 to
// 256.
TEST(ExtDescRecordLayout, EncodesEveryFieldAtItsOffset) {
  Bytes expected(ExtDescRecord::kSize, 0);
  putText(expected, 0, "README  ");
  putText(expected, 13, "one");
  putText(expected, 59, "");
  putText(expected, 105, "three");
  putText(expected, 151, "four");
  putText(expected, 197, "five");
  put(expected, 243, {9, 0, 0, 0});
  put(expected, 247, {1});
  put(expected, 256, {2});
  Bytes bytes = encoded(sampleExtDescRecord(), encodeExtDescRecord, ExtDescRecord::kSize);
  EXPECT_EQ(bytes, expected);

  ExtDescRecord back = decodeExtDescRecord(bytes);
  EXPECT_EQ(back.name, "README  ");
  for (std::size_t i = 0; i < ExtDescRecord::kLines; ++i) {
    EXPECT_EQ(back.lines[i], sampleExtDescRecord().lines[i]) << i;
  }
  EXPECT_EQ(back.next, 9);
  EXPECT_EQ(back.reservedTail, sampleExtDescRecord().reservedTail);
}

TEST(ExtDescRecordLayout, ClampsLengthBytesAndShortInput) {
  Bytes bytes(ExtDescRecord::kSize, 'y');
  // These are the length bytes of the name and the five lines, and 255 is more than any of them
  // can hold.
  for (std::size_t offset : {0u, 13u, 59u, 105u, 151u, 197u}) bytes[offset] = 255;
  ExtDescRecord record = decodeExtDescRecord(bytes);
  EXPECT_EQ(record.name.size(), 12u);
  for (const auto& line : record.lines) EXPECT_EQ(line.size(), 45u);

  // The last line's length byte says 45, the span ends 10 bytes later.
  Bytes cut(bytes.begin(), bytes.begin() + 208);
  ExtDescRecord shortRecord = decodeExtDescRecord(cut);
  EXPECT_EQ(shortRecord.lines[4].size(), 10u);
  // The link starts at 243, past the 208 bytes kept, so it reads as zero.
  EXPECT_EQ(shortRecord.next, 0);
}

TEST(ExtDescRecordLayout, LinesReadAsTheWholeRecordReadsThem) {
  Bytes clamped(ExtDescRecord::kSize, 'y');
  for (std::size_t offset : {0u, 13u, 59u, 105u, 151u, 197u}) clamped[offset] = 255;
  const Bytes whole = encoded(sampleExtDescRecord(), encodeExtDescRecord, ExtDescRecord::kSize);
  // The cut at 208 falls inside the last line and the cut at 244 inside the link, of which one
  // byte is left.
  const std::vector<Bytes> inputs = {whole, clamped, Bytes(clamped.begin(), clamped.begin() + 208),
                                     Bytes(whole.begin(), whole.begin() + 244), Bytes{}};
  for (const Bytes& bytes : inputs) {
    const ExtDescRecord record = decodeExtDescRecord(bytes);
    const ExtDescLines lines = decodeExtDescLines(bytes);
    EXPECT_EQ(lines.lines, record.lines) << bytes.size();
    EXPECT_EQ(lines.next, record.next) << bytes.size();
    // The entry already in the list shows that appendExtDescLines adds behind what is there and
    // does not replace it.
    std::vector<PString<45>> appended = {"before"};
    EXPECT_EQ(appendExtDescLines(bytes, &appended), record.next) << bytes.size();
    // The comparison below reads five entries behind the first, so a wrong count has to end the
    // test here.
    ASSERT_EQ(appended.size(), 1 + ExtDescRecord::kLines);
    EXPECT_EQ(appended.front(), "before");
    EXPECT_TRUE(std::equal(record.lines.begin(), record.lines.end(), appended.begin() + 1))
        << bytes.size();
  }
  // The low byte of the link comes first and is the one byte kept, so 9 is still read as 9.
  EXPECT_EQ(decodeExtDescLines(Bytes(whole.begin(), whole.begin() + 244)).next, 9);
}

TEST(FileIndexRecordLayout, EncodesDecodesAndClamps) {
  FileIndexRecord record;
  record.name = "ABCDEFGH.ZIP";
  record.areaIndex = -3;
  record.reservedA = 0x1234;
  record.reservedTail = {9, 8, 7, 6};
  Bytes expected(FileIndexRecord::kSize, 0);
  putText(expected, 0, "ABCDEFGH.ZIP");
  // Both numbers take two bytes: -3 becomes FD FF and 0x1234 becomes 34 12. The four reserved
  // bytes follow at 17.
  put(expected, 13, {0xFD, 0xFF, 0x34, 0x12, 9, 8, 7, 6});
  Bytes bytes = encoded(record, encodeFileIndexRecord, FileIndexRecord::kSize);
  EXPECT_EQ(bytes, expected);

  FileIndexRecord back = decodeFileIndexRecord(bytes);
  EXPECT_EQ(back.name, "ABCDEFGH.ZIP");
  EXPECT_EQ(back.areaIndex, -3);
  EXPECT_EQ(back.reservedA, 0x1234);
  EXPECT_EQ(back.reservedTail, record.reservedTail);

  bytes[0] = 99;
  EXPECT_EQ(decodeFileIndexRecord(bytes).name.size(), 12u);
  Bytes cut(bytes.begin(), bytes.begin() + 14);  // areaIndex's high byte is missing
  // The missing high byte reads as zero, so the value is 0x00FD, or 253, and no longer negative.
  EXPECT_EQ(decodeFileIndexRecord(cut).areaIndex, 0xFD);
}

TEST(ShortMessageRecord, NoteRoundTripsAndItsLengthByteIsClamped) {
  ShortMessageRecord record;
  record.recipient = 0x01020304;
  record.noteText = "MELDITOR.EXE last executed";
  auto bytes = encodeShortMessageRecord(record);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  // The note has 26 characters. Its length byte follows the four bytes of the recipient, and its
  // text starts at 5.
  EXPECT_EQ(bytes[4], 26);
  EXPECT_EQ(bytes[4 + 1 + 26], 0) << "zeros after the note's last character";
  ShortMessageRecord back = decodeShortMessageRecord(bytes);
  EXPECT_EQ(back.recipient, record.recipient);
  EXPECT_EQ(back.noteText, record.noteText);

  bytes[4] = 255;  // more than the field holds
  EXPECT_EQ(decodeShortMessageRecord(bytes).noteText.size(), 160u);
  // Ten bytes leave 10 - 4 - 1 = 5 characters after the length byte, which is a tighter limit than
  // the field's 160.
  EXPECT_EQ(decodeShortMessageRecord(std::span(bytes).first(10)).noteText.size(), 5u);
}

}  // namespace
