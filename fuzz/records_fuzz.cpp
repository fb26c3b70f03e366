// The record codecs of records/ over any bytes, shorter, exactly as long as or longer than
// a record. The first byte picks the codec, the rest is the record. Decoding reads nothing
// outside the span (the bytes are copied to a buffer of their own size, so AddressSanitizer
// sees any such read); each text comes out as its length byte, clamped to its field (and,
// for a short span, to the bytes left), says; the record encodes back to the bytes it came
// from on every byte the codec keeps; and decoding that encoding gives the same record.
//
// Where the encoding differs from the bytes read, and why, is what the layouts below hold:
// a text's characters after its length are written as zeros, a length byte above the
// field's capacity is written as the capacity, and the bytes of FAREAS.DAT between the
// fields the program uses are not the codec's (the encoder leaves what the span held).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "records/archiver_record.h"
#include "records/area_index_record.h"
#include "records/area_record.h"
#include "records/ext_desc_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "records/host_config.h"
#include "records/short_message_record.h"

namespace {

struct TextField {
  std::size_t offset = 0;
  std::size_t capacity = 0;
};

struct ByteRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// A record format as this target knows it, apart from the codec: the size, the texts
// in the order the codec's adapter lists them, the bytes the codec keeps (none listed:
// all of them), and whether a text of a short span is clamped to the bytes it has left
// (CONFIG.QV reads the bytes missing from a short file as zeros instead).
struct Layout {
  std::size_t size = 0;
  std::vector<TextField> texts = {};
  std::vector<ByteRange> kept = {};
  bool clampsToSpan = true;

  bool keeps(std::size_t at) const {
    if (kept.empty()) return true;
    return std::any_of(kept.begin(), kept.end(),
                       [at](const ByteRange& r) { return at >= r.begin && at < r.end; });
  }
};

// The bytes a record decoded from `bytes` encodes to, on the bytes the codec keeps.
std::vector<std::uint8_t> canonical(std::span<const std::uint8_t> bytes, const Layout& layout) {
  std::vector<std::uint8_t> out(layout.size, 0);
  std::size_t n = std::min(bytes.size(), layout.size);
  std::copy_n(bytes.begin(), n, out.begin());
  for (const TextField& field : layout.texts) {
    std::size_t length = std::min<std::size_t>(out[field.offset], field.capacity);
    if (layout.clampsToSpan) length = field.offset < n ? std::min(length, n - field.offset - 1) : 0;
    out[field.offset] = static_cast<std::uint8_t>(length);
    for (std::size_t i = length; i < field.capacity; ++i) out[field.offset + 1 + i] = 0;
  }
  return out;
}

// What the encoders find in a buffer before they write: bytes no field would hold.
std::uint8_t fillerAt(std::size_t at) { return static_cast<std::uint8_t>(0xA5 ^ (at * 7)); }

std::vector<std::uint8_t> filledBuffer(std::size_t size) {
  std::vector<std::uint8_t> buffer(size);
  for (std::size_t i = 0; i < size; ++i) buffer[i] = fillerAt(i);
  return buffer;
}

// One adapter per codec: decode, encode into a span, the texts in layout order, and
// equality of every field the record holds.
struct HostConfigCodec {
  using Record = HostConfig;
  static constexpr bool kEncodesIntoSpan = false;
  static Layout layout() {
    return Layout{HostConfig::kRecordSize,
                  {{HostConfig::kDataDirOffset, 255}, {HostConfig::kLogDirOffset, 255}},
                  {},
                  false};
  }
  static Record decode(std::span<const std::uint8_t> bytes) { return decodeHostConfig(bytes); }
  static void encode(const Record& record, std::span<std::uint8_t> out) {
    auto bytes = encodeHostConfig(record);
    std::copy_n(bytes.begin(), std::min(out.size(), bytes.size()), out.begin());
  }
  static std::vector<std::string_view> texts(const Record& r) {
    return {r.dataDir.view(), r.logDir.view()};
  }
  // The whole record is kept as it was read; the texts' padding is not part of a field.
  static bool equal(const Record& a, const Record& b) {
    return a.dataDir == b.dataDir && a.logDir == b.logDir && a.swapLocation == b.swapLocation &&
           a.pointMode == b.pointMode && a.kbPerPointBlock == b.kbPerPointBlock &&
           a.pointsPerBlock == b.pointsPerBlock;
  }
};

struct AreaRecordCodec {
  using Record = AreaRecord;
  static constexpr bool kEncodesIntoSpan = true;
  static Layout layout() {
    return Layout{AreaRecord::kSize,
                  {{0, 40}, {41, 17}, {59, 45}, {312, 15}, {328, 82}},
                  {{0, 106}, {312, AreaRecord::kSize}},
                  true};
  }
  static Record decode(std::span<const std::uint8_t> bytes) { return decodeAreaRecord(bytes); }
  static void encode(const Record& record, std::span<std::uint8_t> out) {
    encodeAreaRecord(record, out);
  }
  static std::vector<std::string_view> texts(const Record& r) {
    return {r.areaName.view(), r.baseName.view(), r.fileDir.view(), r.cdLabel.view(),
            r.baseDir.view()};
  }
  static bool equal(const Record& a, const Record& b) {
    return a.areaName == b.areaName && a.baseName == b.baseName && a.fileDir == b.fileDir &&
           a.areaFlags == b.areaFlags && a.cdLabel == b.cdLabel && a.baseDir == b.baseDir;
  }
};

struct AreaIndexCodec {
  using Record = AreaIndexRecord;
  static constexpr bool kEncodesIntoSpan = true;
  static Layout layout() { return Layout{AreaIndexRecord::kSize, {{0, 8}}, {}, true}; }
  static Record decode(std::span<const std::uint8_t> bytes) {
    return decodeAreaIndexRecord(bytes);
  }
  static void encode(const Record& record, std::span<std::uint8_t> out) {
    encodeAreaIndexRecord(record, out);
  }
  static std::vector<std::string_view> texts(const Record& r) { return {r.name.view()}; }
  static bool equal(const Record& a, const Record& b) {
    return a.name == b.name && a.areaIndex == b.areaIndex;
  }
};

struct FileRecordCodec {
  using Record = FileRecord;
  static constexpr bool kEncodesIntoSpan = true;
  static Layout layout() {
    return Layout{FileRecord::kSize, {{0, 12}, {13, 45}, {84, 36}}, {}, true};
  }
  static Record decode(std::span<const std::uint8_t> bytes) { return decodeFileRecord(bytes); }
  static void encode(const Record& record, std::span<std::uint8_t> out) {
    encodeFileRecord(record, out);
  }
  static std::vector<std::string_view> texts(const Record& r) {
    return {r.name.view(), r.description.view(), r.uploader.view()};
  }
  static bool equal(const Record& a, const Record& b) {
    return a.name == b.name && a.description == b.description &&
           a.extDescIndex == b.extDescIndex && a.size == b.size && a.uploadDate == b.uploadDate &&
           a.fileDate == b.fileDate && a.reservedA == b.reservedA && a.flags == b.flags &&
           a.points == b.points && a.reservedB == b.reservedB && a.uploader == b.uploader &&
           a.reservedC == b.reservedC && a.reservedTail == b.reservedTail;
  }
};

struct ExtDescCodec {
  using Record = ExtDescRecord;
  static constexpr bool kEncodesIntoSpan = true;
  static Layout layout() {
    Layout layout{ExtDescRecord::kSize, {{0, 12}}, {}, true};
    for (std::size_t line = 0; line < ExtDescRecord::kLines; ++line) {
      layout.texts.push_back({13 + line * 46, 45});
    }
    return layout;
  }
  static Record decode(std::span<const std::uint8_t> bytes) { return decodeExtDescRecord(bytes); }
  static void encode(const Record& record, std::span<std::uint8_t> out) {
    encodeExtDescRecord(record, out);
  }
  static std::vector<std::string_view> texts(const Record& r) {
    std::vector<std::string_view> all = {r.name.view()};
    for (const auto& line : r.lines) all.push_back(line.view());
    return all;
  }
  static bool equal(const Record& a, const Record& b) {
    return a.name == b.name && a.lines == b.lines && a.next == b.next &&
           a.reservedTail == b.reservedTail;
  }
};

struct FileIndexCodec {
  using Record = FileIndexRecord;
  static constexpr bool kEncodesIntoSpan = true;
  static Layout layout() { return Layout{FileIndexRecord::kSize, {{0, 12}}, {}, true}; }
  static Record decode(std::span<const std::uint8_t> bytes) {
    return decodeFileIndexRecord(bytes);
  }
  static void encode(const Record& record, std::span<std::uint8_t> out) {
    encodeFileIndexRecord(record, out);
  }
  static std::vector<std::string_view> texts(const Record& r) { return {r.name.view()}; }
  static bool equal(const Record& a, const Record& b) {
    return a.name == b.name && a.areaIndex == b.areaIndex && a.reservedA == b.reservedA &&
           a.reservedTail == b.reservedTail;
  }
};

struct ArchiverCodec {
  using Record = ArchiverRecord;
  static constexpr bool kEncodesIntoSpan = true;
  static Layout layout() {
    return Layout{ArchiverRecord::kSize, {{1, 105}, {107, 239}}, {}, true};
  }
  static Record decode(std::span<const std::uint8_t> bytes) { return decodeArchiverRecord(bytes); }
  static void encode(const Record& record, std::span<std::uint8_t> out) {
    encodeArchiverRecord(record, out);
  }
  static std::vector<std::string_view> texts(const Record& r) {
    return {r.extension.view(), r.commandText.view()};
  }
  static bool equal(const Record& a, const Record& b) {
    return a.active == b.active && a.extension == b.extension && a.commandText == b.commandText;
  }
};

struct ShortMessageCodec {
  using Record = ShortMessageRecord;
  static constexpr bool kEncodesIntoSpan = false;
  static Layout layout() {
    return Layout{ShortMessageRecord::kSize,
                  {{ShortMessageRecord::kNoteTextOffset, ShortMessageRecord::kNoteTextCapacity}},
                  {},
                  true};
  }
  static Record decode(std::span<const std::uint8_t> bytes) {
    return decodeShortMessageRecord(bytes);
  }
  static void encode(const Record& record, std::span<std::uint8_t> out) {
    auto bytes = encodeShortMessageRecord(record);
    std::copy_n(bytes.begin(), std::min(out.size(), bytes.size()), out.begin());
  }
  static std::vector<std::string_view> texts(const Record& r) { return {r.noteText.view()}; }
  static bool equal(const Record& a, const Record& b) {
    return a.recipient == b.recipient && a.noteText == b.noteText;
  }
};

template <typename Codec>
void checkCodec(std::span<const std::uint8_t> input) {
  const Layout layout = Codec::layout();
  // A buffer of the input's own size: a read past its end is one AddressSanitizer sees.
  const std::vector<std::uint8_t> bytes(input.begin(), input.end());
  const typename Codec::Record record = Codec::decode(bytes);
  const std::vector<std::uint8_t> expected = canonical(bytes, layout);

  // Each text is what its length byte says, within its capacity.
  std::vector<std::string_view> texts = Codec::texts(record);
  FUZZ_CHECK(texts.size() == layout.texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const TextField& field = layout.texts[i];
    std::size_t length = expected[field.offset];
    FUZZ_CHECK(texts[i].size() <= field.capacity);
    FUZZ_CHECK(texts[i].size() == length);
    auto chars = expected.begin() + static_cast<std::ptrdiff_t>(field.offset + 1);
    auto sameByte = [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; };
    FUZZ_CHECK(std::equal(texts[i].begin(), texts[i].end(), chars, sameByte));
  }

  // Bytes after the record are not part of it.
  if (bytes.size() > layout.size) {
    FUZZ_CHECK(Codec::equal(record, Codec::decode(std::span(bytes).first(layout.size))));
  }

  // The encoding: the bytes read, as the codec keeps them; the other bytes untouched.
  std::vector<std::uint8_t> encoded = filledBuffer(layout.size);
  Codec::encode(record, encoded);
  for (std::size_t i = 0; i < layout.size; ++i) {
    FUZZ_CHECK(encoded[i] == (layout.keeps(i) ? expected[i] : fillerAt(i)));
  }

  // Decoding the encoding gives the record back, and encoding that the same bytes.
  const typename Codec::Record again = Codec::decode(encoded);
  FUZZ_CHECK(Codec::equal(again, record));
  std::vector<std::uint8_t> encodedAgain = filledBuffer(layout.size);
  Codec::encode(again, encodedAgain);
  FUZZ_CHECK(encodedAgain == encoded);

  // An encoder given a shorter span writes its first bytes only.
  if constexpr (Codec::kEncodesIntoSpan) {
    if (bytes.size() < layout.size) {
      std::vector<std::uint8_t> shortOut = filledBuffer(bytes.size());
      Codec::encode(record, shortOut);
      FUZZ_CHECK(std::equal(shortOut.begin(), shortOut.end(), encoded.begin()));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::span<const std::uint8_t> record(data + 1, size - 1);
  switch (data[0] % 8) {
    case 0: checkCodec<HostConfigCodec>(record); break;
    case 1: checkCodec<AreaRecordCodec>(record); break;
    case 2: checkCodec<AreaIndexCodec>(record); break;
    case 3: checkCodec<FileRecordCodec>(record); break;
    case 4: checkCodec<ExtDescCodec>(record); break;
    case 5: checkCodec<FileIndexCodec>(record); break;
    case 6: checkCodec<ArchiverCodec>(record); break;
    default: checkCodec<ShortMessageCodec>(record); break;
  }
  return 0;
}
