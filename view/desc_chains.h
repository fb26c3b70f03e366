// Reading the extended-description chains of an area's .FBE for the viewer. The records
// are read through a block of consecutive records, since the toss writes each chain in
// one run at the end of the file; a chain that leaves the file, comes back on itself or
// cannot be read simply ends.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "records/ext_desc_record.h"
#include "records/record_file.h"

class DescChains {
 public:
  // extCount: the whole records of the open .FBE (0 when there is none).
  DescChains(RecordFile& exts, std::int64_t extCount);

  // Hands each record of the chain from `first` to onRecord. owner is a number, other
  // than 0, that tells one .FB record from another: a chain that reaches a record it
  // already passed ends there.
  void walk(std::int32_t first, std::uint32_t owner,
            const std::function<void(const ExtDescLines&)>& onRecord);
  // The same chain's lines, appended to *lines in order.
  void gatherLines(std::int32_t first, std::uint32_t owner, std::vector<PString<45>>* lines);

 private:
  bool load(std::int64_t index);
  // Hands the bytes of each record of the chain to onBytes, which returns the link on.
  template <typename OnBytes>
  void step(std::int32_t first, std::uint32_t owner, OnBytes&& onBytes);

  RecordFile& exts_;
  std::vector<std::uint32_t> visited_;
  std::vector<std::uint8_t> block_;
  std::int64_t blockFirst_ = 0;
  std::size_t blockCount_ = 0;
};
