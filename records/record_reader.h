// The one way the program reads a record file from a given record to its end: block by
// block through a RecordScanner, each record decoded by its codec and handed on with its
// index. Every linear scan of a BBS file goes through readRecords.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

#include "records/record_file.h"

// How far a scan came: the index after the last record handed out (`first` when none was).
// A failed read leaves it at the record that could not be read.
struct RecordScanEnd {
  std::int64_t next = 0;
};

// Decodes every record of `file` from `first` to the end with `decode` and hands each to
// `onRecord(record, index)`. onRecord returns nothing to read on, or a bool: false stops
// the scan there (a success). The result is the failed read's status, or success at the
// end of the file (also when the file shrank while it was read). `end`, when given, tells
// how far the scan came.
template <typename Decode, typename OnRecord>
Status readRecords(RecordFile& file, std::int64_t first, Decode&& decode, OnRecord&& onRecord,
                   RecordScanEnd* end = nullptr) {
  using Record = std::invoke_result_t<Decode&, std::span<const std::uint8_t>>;
  using Answer = std::invoke_result_t<OnRecord&, const Record&, std::int64_t>;
  static_assert(std::is_void_v<Answer> || std::is_same_v<Answer, bool>,
                "onRecord returns nothing or whether to read on");
  RecordScanner scanner(file, first);
  std::span<const std::uint8_t> bytes;
  std::int64_t at = 0;
  std::int64_t next = first < 0 ? 0 : first;
  while (scanner.next(&bytes, &at)) {
    next = at + 1;
    const Record record = decode(bytes);
    if constexpr (std::is_void_v<Answer>) {
      onRecord(record, at);
    } else if (!onRecord(record, at)) {
      break;
    }
  }
  if (end != nullptr) end->next = next;
  return scanner.status();
}
