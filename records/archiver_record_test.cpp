/*
 * Checks the record's layout against hand-placed bytes, then that what is encoded decodes again,
 * and last how length bytes too large for their field or buffer are cut.
 */
#include "records/archiver_record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>


namespace {

TEST(ArchiverRecord, FieldsLieAtTheirOffsets) {
  std::array<std::uint8_t, ArchiverRecord::kSize> bytes = {};
  // A filler other than zero makes any character read beyond a text's length show up in the
  // comparisons.
  bytes.fill(0xEE);
  bytes[0] = 1;
  bytes[1] = 3;
  bytes[2] = 'Z';
  bytes[3] = 'I';
  bytes[4] = 'P';
  std::string command = "PKUNZIP -o~-a~";
  bytes[107] = static_cast<std::uint8_t>(command.size());
  std::copy(command.begin(), command.end(), bytes.begin() + 108);
  ArchiverRecord record = decodeArchiverRecord(bytes);
  EXPECT_EQ(record.active, 1);
  EXPECT_EQ(record.extension.str(), "ZIP");
  EXPECT_EQ(record.commandText.str(), command);

  std::array<std::uint8_t, ArchiverRecord::kSize> written = {};
  encodeArchiverRecord(record, written);
  EXPECT_EQ(decodeArchiverRecord(written).commandText.str(), command);
  EXPECT_EQ(written[1], 3);
  EXPECT_EQ(written[108], 'P');
}

TEST(ArchiverRecord, LengthBytesAreClampedToTheirFieldsAndTheRecord) {
  std::array<std::uint8_t, ArchiverRecord::kSize> bytes = {};
  bytes.fill('x');
  bytes[1] = 255;    // would run into the command's field
  bytes[107] = 255;  // would run past the record
  ArchiverRecord record = decodeArchiverRecord(bytes);
  // The extension's characters fill offsets 2 to 106, so a length of 255 is cut to 105.
  EXPECT_EQ(record.extension.size(), 105u);
  EXPECT_EQ(record.commandText.size(), 239u);
  // A short buffer (a torn last record) reads as far as it goes.
  ArchiverRecord shortRecord = decodeArchiverRecord(std::span(bytes).first(110));
  // Of 110 bytes, offset 107 holds the length and only 108 and 109 hold characters.
  EXPECT_EQ(shortRecord.commandText.size(), 2u);
}

}  // namespace
