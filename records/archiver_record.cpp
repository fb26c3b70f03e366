#include "records/archiver_record.h"

#include <algorithm>

#include "support/byte_cursor.h"

namespace {

constexpr std::size_t kActiveOffset = 0;
constexpr std::size_t kExtensionOffset = 1;     // length byte and text, up to offset 107
constexpr std::size_t kCommandTextOffset = 107;  // length byte and text, to the end

static_assert(kExtensionOffset + 1 + 105 == kCommandTextOffset);
static_assert(kCommandTextOffset + 1 + 239 == ArchiverRecord::kSize);

}  // namespace

ArchiverRecord decodeArchiverRecord(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes.first(std::min(bytes.size(), ArchiverRecord::kSize)));
  ArchiverRecord record;
  record.active = reader.u8(kActiveOffset);
  // A length byte is clamped to its field: the extension never runs into the command.
  record.extension = reader.text<105>(kExtensionOffset);
  record.commandText = reader.text<239>(kCommandTextOffset);
  return record;
}

void encodeArchiverRecord(const ArchiverRecord& record, std::span<std::uint8_t> bytes) {
  ByteWriter writer(bytes.first(std::min(bytes.size(), ArchiverRecord::kSize)));
  writer.u8(kActiveOffset, record.active);
  writer.text(kExtensionOffset, 105, record.extension.view());
  writer.text(kCommandTextOffset, 239, record.commandText.view());
}
