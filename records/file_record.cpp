#include "records/file_record.h"

#include <algorithm>

#include "support/byte_cursor.h"

namespace {

// Byte offsets of the fields; every byte of the record belongs to one of them.
constexpr std::size_t kNameOffset = 0;           // string[12]
constexpr std::size_t kDescriptionOffset = 13;   // string[45]
constexpr std::size_t kExtDescIndexOffset = 59;  // signed 32-bit
constexpr std::size_t kSizeOffset = 63;          // signed 32-bit
constexpr std::size_t kUploadDateOffset = 67;    // signed 32-bit
constexpr std::size_t kFileDateOffset = 71;      // signed 32-bit
constexpr std::size_t kReservedAOffset = 75;     // signed 32-bit
constexpr std::size_t kFlagsOffset = 79;         // byte
constexpr std::size_t kPointsOffset = 80;        // unsigned 16-bit
constexpr std::size_t kReservedBOffset = 82;     // unsigned 16-bit
constexpr std::size_t kUploaderOffset = 84;      // string[36]
constexpr std::size_t kReservedCOffset = 121;    // signed 32-bit
constexpr std::size_t kReservedTailOffset = 125;
constexpr std::size_t kReservedTailBytes = 20;

static_assert(kDescriptionOffset == kNameOffset + 1 + 12);
static_assert(kExtDescIndexOffset == kDescriptionOffset + 1 + 45);
static_assert(kFlagsOffset == kReservedAOffset + 4);
static_assert(kReservedCOffset == kUploaderOffset + 1 + 36);
static_assert(kReservedTailOffset + kReservedTailBytes == FileRecord::kSize);
static_assert(std::tuple_size_v<decltype(FileRecord::reservedTail)> == kReservedTailBytes);

// A text field read for a listing: when the whole field lies inside the record, all of
// its characters are copied in one fixed-size run (which the compiler lays out without a
// loop) and the text cut to its length byte, clamped to the capacity (an empty one is only
// emptied); otherwise as every text field is read.
template <std::size_t N>
void readListedText(const ByteReader& reader, std::span<const std::uint8_t> bytes,
                    std::size_t offset, PString<N>* out) {
  if (offset < bytes.size() && bytes.size() - offset > N) {
    const std::size_t length = std::min<std::size_t>(bytes[offset], N);
    if (length == 0) {
      out->clear();
    } else {
      out->assign(std::string_view(reinterpret_cast<const char*>(bytes.data() + offset + 1), N));
      out->cut(length);
    }
    return;
  }
  reader.textInto(offset, out);
}

}  // namespace

FileRecord decodeFileRecord(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes.first(std::min(bytes.size(), FileRecord::kSize)));
  FileRecord record;
  record.name = reader.text<12>(kNameOffset);
  record.description = reader.text<45>(kDescriptionOffset);
  record.extDescIndex = reader.i32(kExtDescIndexOffset);
  record.size = reader.i32(kSizeOffset);
  record.uploadDate = reader.i32(kUploadDateOffset);
  record.fileDate = reader.i32(kFileDateOffset);
  record.reservedA = reader.i32(kReservedAOffset);
  record.flags = reader.u8(kFlagsOffset);
  record.points = reader.u16(kPointsOffset);
  record.reservedB = reader.u16(kReservedBOffset);
  record.uploader = reader.text<36>(kUploaderOffset);
  record.reservedC = reader.i32(kReservedCOffset);
  reader.raw(kReservedTailOffset, record.reservedTail);
  return record;
}

FileListing decodeFileListing(std::span<const std::uint8_t> bytes) {
  FileListing listing;
  decodeFileListing(bytes, &listing, &listing.description);
  return listing;
}

void decodeFileListing(std::span<const std::uint8_t> bytes, FileListing* listing,
                       PString<45>* firstLine) {
  bytes = bytes.first(std::min(bytes.size(), FileRecord::kSize));
  ByteReader reader(bytes);
  readListedText(reader, bytes, kNameOffset, &listing->name);
  readListedText(reader, bytes, kDescriptionOffset, firstLine);
  listing->extDescIndex = reader.i32(kExtDescIndexOffset);
  listing->size = reader.i32(kSizeOffset);
  listing->uploadDate = reader.i32(kUploadDateOffset);
  listing->flags = reader.u8(kFlagsOffset);
}

void encodeFileRecord(const FileRecord& record, std::span<std::uint8_t> bytes) {
  ByteWriter writer(bytes.first(std::min(bytes.size(), FileRecord::kSize)));
  writer.text(kNameOffset, 12, record.name.view());
  writer.text(kDescriptionOffset, 45, record.description.view());
  writer.i32(kExtDescIndexOffset, record.extDescIndex);
  writer.i32(kSizeOffset, record.size);
  writer.i32(kUploadDateOffset, record.uploadDate);
  writer.i32(kFileDateOffset, record.fileDate);
  writer.i32(kReservedAOffset, record.reservedA);
  writer.u8(kFlagsOffset, record.flags);
  writer.u16(kPointsOffset, record.points);
  writer.u16(kReservedBOffset, record.reservedB);
  writer.text(kUploaderOffset, 36, record.uploader.view());
  writer.i32(kReservedCOffset, record.reservedC);
  writer.raw(kReservedTailOffset, record.reservedTail);
}
