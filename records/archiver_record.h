// ArchiverRecord: one 347-byte record of the BBS's archiver table ARCHIVE.DAT. Only the
// active flag, the extension the archiver handles and its command are read; the other
// bytes are the BBS's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "support/pstring.h"

struct ArchiverRecord {
  static constexpr std::size_t kSize = 347;
  static constexpr std::uint8_t kActive = 1;

  std::uint8_t active = 0;
  // Each text is read by its length byte, as far as its field reaches.
  PString<105> extension = {};
  PString<239> commandText = {};  // only the part before the first '~' is the command
};

ArchiverRecord decodeArchiverRecord(std::span<const std::uint8_t> bytes);
// Fills the whole record: the three fields, each text followed by zeros.
void encodeArchiverRecord(const ArchiverRecord& record, std::span<std::uint8_t> bytes);
