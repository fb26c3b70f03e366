// Reading the extended-description chains of an area's .FBE for the viewer. The records
// are read through a block of consecutive records, since the toss writes each chain in
// one run at the end of the file; a chain that leaves the file, comes back on itself or
// cannot be read ends there, and lastEnd says so, for the caller to name the damage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/ext_desc_record.h"
#include "records/record_file.h"
#include "records/record_read_ahead.h"
#include "view/store_opening.h"

// How the chain walked last ended: at its end mark, or where it broke off.
struct ChainEnd {
  enum class Kind { kWhole, kOutside, kLoop, kUnreadable };
  Kind kind = Kind::kWhole;
  std::int32_t at = -1;  // the .FBE record it broke off at
  Status status = {};    // the failed read (kUnreadable)

  bool whole() const { return kind == Kind::kWhole; }
};

class DescChains {
 public:
  // extCount: the whole records of the open .FBE (0 when there is none).
  DescChains(RecordFile& exts, std::int64_t extCount);
  // From here on, the block after each one read is read on a second thread while the
  // chains in it are walked (where a thread can be had), for an .FBE nobody else reads
  // meanwhile: the toss writes the chains in the order of their records.
  void readAhead();

  // Hands each record of the chain from `first` to onRecord. owner is a number, other
  // than 0, that tells one .FB record from another: a chain that reaches a record it
  // already passed ends there.
  void walk(std::int32_t first, std::uint32_t owner,
            const std::function<void(const ExtDescLines&)>& onRecord);
  // The same chain's lines, appended to *lines in order.
  void gatherLines(std::int32_t first, std::uint32_t owner, std::vector<PString<45>>* lines);
  const ChainEnd& lastEnd() const { return end_; }

 private:
  bool load(std::int64_t index);
  // Hands the bytes of each record of the chain to onBytes, which returns the link on.
  template <typename OnBytes>
  void step(std::int32_t first, std::uint32_t owner, OnBytes&& onBytes);

  RecordFile& exts_;
  std::vector<std::uint32_t> visited_;
  std::vector<std::uint8_t> block_;
  std::size_t blockRecords_ = 0;
  std::int64_t blockFirst_ = 0;
  std::size_t blockCount_ = 0;
  Status loadStatus_ = {};
  ChainEnd end_ = {};
  std::unique_ptr<RecordReadAhead> ahead_ = {};
};

// What broke a record's chain off, as a line for standard error ("UTIL.FB record 3: its
// chain reaches record 7, outside UTIL.FBE (5 records)"); an .FBE that could not be opened
// (a directory, a pipe) is named as such. Empty when the chain is whole.
std::string chainDamageLine(const ChainEnd& end, const StoreOpening& exts, std::int64_t recordNo,
                            std::string_view fbName, std::string_view fbeName);
