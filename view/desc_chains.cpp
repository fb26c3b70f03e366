#include "view/desc_chains.h"

#include <span>

namespace {

constexpr std::size_t kBlockRecords = RecordFile::kScanBlockBytes / ExtDescRecord::kSize;

}  // namespace

DescChains::DescChains(RecordFile& exts, std::int64_t extCount)
    : exts_(exts),
      visited_(static_cast<std::size_t>(extCount > 0 ? extCount : 0), 0),
      block_(kBlockRecords * ExtDescRecord::kSize) {}

bool DescChains::load(std::int64_t index) {
  if (index >= blockFirst_ && index < blockFirst_ + static_cast<std::int64_t>(blockCount_)) {
    return true;
  }
  std::size_t wanted = kBlockRecords;
  std::int64_t left = static_cast<std::int64_t>(visited_.size()) - index;
  if (left < static_cast<std::int64_t>(wanted)) wanted = static_cast<std::size_t>(left);
  std::size_t got = 0;
  if (!exts_.readMany(index, wanted, block_, &got).ok() || got == 0) {
    blockCount_ = 0;
    return false;
  }
  blockFirst_ = index;
  blockCount_ = got;
  return true;
}

void DescChains::walk(std::int32_t first, std::uint32_t owner,
                      const std::function<void(const ExtDescLines&)>& onRecord) {
  for (std::int32_t at = first; at >= 0 && static_cast<std::size_t>(at) < visited_.size();) {
    std::uint32_t& mark = visited_[static_cast<std::size_t>(at)];
    if (mark == owner) return;
    mark = owner;
    if (!load(at)) return;
    std::size_t offset = static_cast<std::size_t>(at - blockFirst_) * ExtDescRecord::kSize;
    ExtDescLines record =
        decodeExtDescLines(std::span<const std::uint8_t>(block_).subspan(offset, ExtDescRecord::kSize));
    onRecord(record);
    at = record.next;
  }
}
