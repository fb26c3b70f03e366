#include "records/ext_desc_record.h"

#include <algorithm>

#include "support/byte_cursor.h"

namespace {

constexpr std::size_t kNameOffset = 0;         // string[12]
constexpr std::size_t kFirstLineOffset = 13;   // five string[45], one after the other
constexpr std::size_t kLineBytes = 1 + 45;
constexpr std::size_t kNextOffset = 243;       // signed 32-bit
constexpr std::size_t kReservedTailOffset = 247;
constexpr std::size_t kReservedTailBytes = 10;

constexpr std::size_t lineOffset(std::size_t line) { return kFirstLineOffset + line * kLineBytes; }

static_assert(kFirstLineOffset == kNameOffset + 1 + 12);
static_assert(lineOffset(4) == 197);
static_assert(kNextOffset == lineOffset(ExtDescRecord::kLines));
static_assert(kReservedTailOffset + kReservedTailBytes == ExtDescRecord::kSize);
static_assert(std::tuple_size_v<decltype(ExtDescRecord::reservedTail)> == kReservedTailBytes);

// A line read for a listing: when the whole field lies inside the record, all of its
// characters are copied in one fixed-size run (which the compiler lays out without a
// loop) and the text cut to its length byte, clamped to the capacity (an empty one is only
// emptied); otherwise as every text field is read.
void readListedLine(const ByteReader& reader, std::span<const std::uint8_t> bytes,
                    std::size_t offset, PString<45>* out) {
  if (offset < bytes.size() && bytes.size() - offset > 45) {
    const std::size_t length = std::min<std::size_t>(bytes[offset], 45);
    if (length == 0) {
      out->clear();
    } else {
      out->assign(std::string_view(reinterpret_cast<const char*>(bytes.data() + offset + 1), 45));
      out->cut(length);
    }
    return;
  }
  reader.textInto(offset, out);
}

}  // namespace

ExtDescRecord decodeExtDescRecord(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes.first(std::min(bytes.size(), ExtDescRecord::kSize)));
  ExtDescRecord record;
  record.name = reader.text<12>(kNameOffset);
  for (std::size_t i = 0; i < ExtDescRecord::kLines; ++i) {
    record.lines[i] = reader.text<45>(lineOffset(i));
  }
  record.next = reader.i32(kNextOffset);
  reader.raw(kReservedTailOffset, record.reservedTail);
  return record;
}

ExtDescLines decodeExtDescLines(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes.first(std::min(bytes.size(), ExtDescRecord::kSize)));
  ExtDescLines record;
  for (std::size_t i = 0; i < ExtDescRecord::kLines; ++i) {
    reader.textInto(lineOffset(i), &record.lines[i]);
  }
  record.next = reader.i32(kNextOffset);
  return record;
}

std::int32_t appendExtDescLines(std::span<const std::uint8_t> bytes,
                                std::vector<PString<45>>* lines) {
  bytes = bytes.first(std::min(bytes.size(), ExtDescRecord::kSize));
  ByteReader reader(bytes);
  for (std::size_t i = 0; i < ExtDescRecord::kLines; ++i) {
    readListedLine(reader, bytes, lineOffset(i), &lines->emplace_back());
  }
  return reader.i32(kNextOffset);
}

void encodeExtDescRecord(const ExtDescRecord& record, std::span<std::uint8_t> bytes) {
  ByteWriter writer(bytes.first(std::min(bytes.size(), ExtDescRecord::kSize)));
  writer.text(kNameOffset, 12, record.name.view());
  for (std::size_t i = 0; i < ExtDescRecord::kLines; ++i) {
    writer.text(lineOffset(i), 45, record.lines[i].view());
  }
  writer.i32(kNextOffset, record.next);
  writer.raw(kReservedTailOffset, record.reservedTail);
}
