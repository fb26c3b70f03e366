/*
 * Follows the linked description records of one .FB record at a time and keeps how the walk ended.
 * Both walk and gatherLines go through step, which checks a link against the record count and the
 * visited marks before load brings in the block holding it. The block and the marks outlive a
 * single chain, so neighbouring chains share one read.
 */
#include "view/desc_chains.h"

#include <algorithm>
#include <span>

namespace {

constexpr std::size_t kBlockRecords = RecordFile::kScanBlockBytes / ExtDescRecord::kSize;
// Read ahead, blocks so large that handing one over between the threads is rare.
constexpr std::size_t kAheadBlockRecords = 1024 * 1024 / ExtDescRecord::kSize;

}  // namespace

// One mark per record, where 0 means not yet visited; a negative count is taken as none.
DescChains::DescChains(RecordFile& exts, std::int64_t extCount)
    : exts_(exts),
      visited_(static_cast<std::size_t>(extCount > 0 ? extCount : 0), 0),
      block_(kBlockRecords * ExtDescRecord::kSize),
      blockRecords_(kBlockRecords) {}

void DescChains::readAhead() {
  // A second call changes nothing. The larger block size is taken only once the reader has
  // started.
  if (ahead_ != nullptr) return;
  ahead_ = RecordReadAhead::start(exts_);
  if (ahead_ != nullptr) blockRecords_ = kAheadBlockRecords;
}

// Needs an index inside visited_, which step checks first. With 5000 records and blocks of 4080, a
// load at 4080 wants only the last 920.
bool DescChains::load(std::int64_t index) {
  if (index >= blockFirst_ && index < blockFirst_ + static_cast<std::int64_t>(blockCount_)) {
    return true;
  }
  std::size_t wanted = blockRecords_;
  std::int64_t left = static_cast<std::int64_t>(visited_.size()) - index;
  if (left < static_cast<std::int64_t>(wanted)) wanted = static_cast<std::size_t>(left);
  std::size_t got = 0;
  if (ahead_ == nullptr || !ahead_->take(index, &block_, &got, &loadStatus_)) {
    // The buffer may still have its earlier, smaller size, so it is brought to a full block before
    // the direct read.
    block_.resize(blockRecords_ * ExtDescRecord::kSize);
    loadStatus_ = exts_.readMany(index, wanted, block_, &got);
  }
  // A read that succeeds with no records must count as a failure, or step would take bytes the
  // block does not hold.
  if (loadStatus_.ok() && got == 0) {
    loadStatus_ = Status::failure(DosError::kDiskRead, "read", "");
  }
  if (!loadStatus_.ok()) {
    // An empty range keeps later calls from finding records in a buffer the failed read may have
    // changed.
    blockCount_ = 0;
    return false;
  }
  blockFirst_ = index;
  blockCount_ = got;
  const std::int64_t after = index + static_cast<std::int64_t>(got);
  const std::int64_t end = static_cast<std::int64_t>(visited_.size());
  if (ahead_ != nullptr && after < end) {
    ahead_->ask(after,
                static_cast<std::size_t>(
                    std::min<std::int64_t>(static_cast<std::int64_t>(blockRecords_), end - after)),
                blockRecords_ * ExtDescRecord::kSize);
  }
  return true;
}

template <typename OnBytes>
void DescChains::step(std::int32_t first, std::uint32_t owner, OnBytes&& onBytes) {
  end_ = ChainEnd{};
  for (std::int32_t at = first; at != -1;) {
    if (at < 0 || static_cast<std::size_t>(at) >= visited_.size()) {
      end_ = ChainEnd{ChainEnd::Kind::kOutside, at, {}};
      return;
    }
    std::uint32_t& mark = visited_[static_cast<std::size_t>(at)];
    // Only the owner's own mark means a loop, so a chain shared by two owners is walked for both.
    // Walking the same chain again under the same owner ends at once as a loop.
    if (mark == owner) {
      end_ = ChainEnd{ChainEnd::Kind::kLoop, at, {}};
      return;
    }
    mark = owner;
    if (!load(at)) {
      end_ = ChainEnd{ChainEnd::Kind::kUnreadable, at, loadStatus_};
      return;
    }
    std::size_t offset = static_cast<std::size_t>(at - blockFirst_) * ExtDescRecord::kSize;
    // The span points into block_ and holds only until the next load.
    at = onBytes(std::span<const std::uint8_t>(block_).subspan(offset, ExtDescRecord::kSize));
  }
}

void DescChains::walk(std::int32_t first, std::uint32_t owner,
                      const std::function<void(const ExtDescLines&)>& onRecord) {
  step(first, owner, [&onRecord](std::span<const std::uint8_t> bytes) {
    const ExtDescLines record = decodeExtDescLines(bytes);
    onRecord(record);
    return record.next;
  });
}

void DescChains::gatherLines(std::int32_t first, std::uint32_t owner,
                             std::vector<PString<45>>* lines) {
  step(first, owner,
       [lines](std::span<const std::uint8_t> bytes) { return appendExtDescLines(bytes, lines); });
}

std::string chainDamageLine(const ChainEnd& end, const StoreOpening& exts, std::int64_t recordNo,
                            std::string_view fbName, std::string_view fbeName) {
  if (end.whole()) return {};
  const std::string record = std::string(fbName) + " record " + std::to_string(recordNo) + ": ";
  const std::string fbe(fbeName);
  switch (end.kind) {
    case ChainEnd::Kind::kWhole:
      return {};
    case ChainEnd::Kind::kOutside:
      // An .FBE that exists but did not open counts no records, so any link lies outside; the
      // cause is named instead of the count.
      if (!exts.open() && exts.state != StoreState::kMissing) {
        return record + fbe + " cannot be read (" + whyUnreadable(exts) + ")";
      }
      return record + "its chain reaches record " + std::to_string(end.at) + ", outside " + fbe +
             " (" + std::to_string(exts.open() ? exts.records : 0) + " records)";
    case ChainEnd::Kind::kLoop:
      return record + "its chain comes back to " + fbe + " record " + std::to_string(end.at);
    case ChainEnd::Kind::kUnreadable:
      break;
  }
  return record + fbe + " record " + std::to_string(end.at) + " cannot be read (DOS error " +
         std::to_string(end.status.code) + ")";
}
