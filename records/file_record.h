// FileRecord: one 145-byte record of an area's .FB file, the BBS's entry for one file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "support/pstring.h"

struct FileRecord {
  static constexpr std::size_t kSize = 145;
  // What size holds while the entry is built and before its file is measured: the
  // record's own length in bytes. It stays when the directory search finds no file.
  static constexpr std::int32_t kUnmeasuredSizeBytes = static_cast<std::int32_t>(kSize);

  PString<12> name = {};          // padded 8.3 form
  PString<45> description = {};   // the first description line
  std::int32_t extDescIndex = -1;  // first .FBE record, -1 for none
  std::int32_t size = 0;
  std::int32_t uploadDate = 0;
  std::int32_t fileDate = 0;
  std::int32_t reservedA = 0;
  std::uint8_t flags = 0;
  std::uint16_t points = 0;
  std::uint16_t reservedB = 0;
  PString<36> uploader = {};
  std::int32_t reservedC = 0;
  std::array<std::uint8_t, 20> reservedTail = {};
};

// Record flag bits.
namespace FileFlag {
inline constexpr std::uint8_t kF = 1;
inline constexpr std::uint8_t kN = 2;
inline constexpr std::uint8_t kV = 4;
inline constexpr std::uint8_t kAlways8 = 8;
inline constexpr std::uint8_t kOffline = 16;
inline constexpr std::uint8_t kAlways32 = 32;
}  // namespace FileFlag

// The fields of a record that the published lists and catalogues show, read at the same
// offsets as the whole record; the rest of the record is not looked at.
struct FileListing {
  PString<12> name = {};
  PString<45> description = {};
  std::int32_t extDescIndex = -1;
  std::int32_t size = 0;
  std::int32_t uploadDate = 0;
  std::uint8_t flags = 0;
};

FileRecord decodeFileRecord(std::span<const std::uint8_t> bytes);
FileListing decodeFileListing(std::span<const std::uint8_t> bytes);
// The same, read straight into *listing, but the description into *firstLine (the first
// of the entry's lines; listing->description is left as it was): each field from the
// record's bytes, with no record in between to copy from.
void decodeFileListing(std::span<const std::uint8_t> bytes, FileListing* listing,
                       PString<45>* firstLine);
void encodeFileRecord(const FileRecord& record, std::span<std::uint8_t> bytes);
