#include "support/text_file_reader.h"

#include <algorithm>
#include <array>

TextFileReader::TextFileReader(File& file, std::uint64_t maxBytes)
    : file_(file),
      block_(static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, maxBytes))),
      maxBytes_(maxBytes) {}

bool TextFileReader::haveBytes(std::size_t count) {
  while (blockUsed_ - blockPos_ < count) {
    if (!readError_.ok()) return false;
    // The bytes in hand move to the front, and the block fills up behind them.
    std::size_t kept = blockUsed_ - blockPos_;
    std::copy(block_.begin() + static_cast<std::ptrdiff_t>(blockPos_),
              block_.begin() + static_cast<std::ptrdiff_t>(blockUsed_), block_.begin());
    blockPos_ = 0;
    blockUsed_ = kept;
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(
        block_.size() - kept, maxBytes_ - std::min(maxBytes_, fileOffset_)));
    if (wanted == 0) return false;
    std::size_t got = 0;
    Status status = file_.readAt(fileOffset_, std::span(block_).subspan(kept, wanted), &got);
    if (!status.ok()) {
      readError_ = std::move(status);
      return false;
    }
    got = std::min(got, wanted);
    if (got == 0) return false;
    fileOffset_ += got;
    blockUsed_ += got;
  }
  return true;
}

void TextFileReader::skipByteOrderMark() {
  // Only bytes that may still be the mark are read ahead for it.
  for (std::size_t have = 1; have < kByteOrderMark.size(); ++have) {
    if (!std::equal(kByteOrderMark.begin(), kByteOrderMark.begin() + static_cast<std::ptrdiff_t>(have),
                    block_.begin() + static_cast<std::ptrdiff_t>(blockPos_))) {
      return;
    }
    if (!haveBytes(have + 1)) return;
  }
  if (std::equal(kByteOrderMark.begin(), kByteOrderMark.end(),
                 block_.begin() + static_cast<std::ptrdiff_t>(blockPos_))) {
    blockPos_ += kByteOrderMark.size();
  }
}

bool TextFileReader::haveByte() {
  if (!readError_.ok() || textEnded_) return false;
  if (blockPos_ >= blockUsed_) {
    const bool atStart = fileOffset_ == 0;
    if (atStart && haveBytes(1)) skipByteOrderMark();
    if (!haveBytes(1)) {
      if (readError_.ok()) textEnded_ = true;
      return false;
    }
  }
  if (block_[blockPos_] == kCtrlZ) {
    textEnded_ = true;
    return false;
  }
  return true;
}

bool TextFileReader::nextByteIs(std::uint8_t byte) {
  return haveByte() && block_[blockPos_] == byte;
}

bool TextFileReader::byteAfterNextIs(std::uint8_t byte) {
  return haveByte() && haveBytes(2) && block_[blockPos_ + 1] == byte;
}

bool TextFileReader::atEnd() {
  if (haveByte()) return false;
  return readError_.ok();
}

Status TextFileReader::readLine(std::size_t maxLength, Text& line) {
  line.clear();
  maxLength = std::min(maxLength, Text::capacity());
  while (haveByte()) {
    // Take the run of ordinary bytes in the block at once.
    const std::uint8_t* begin = block_.data() + blockPos_;
    const std::uint8_t* end = block_.data() + blockUsed_;
    const std::uint8_t* stop = std::find_if(
        begin, end,
        [](std::uint8_t b) { return b == kCarriageReturn || b == kLineFeed || b == kCtrlZ; });
    std::size_t run = static_cast<std::size_t>(stop - begin);
    if (line.size() < maxLength) {
      std::size_t take = std::min(run, maxLength - line.size());
      line.append(std::string_view(reinterpret_cast<const char*>(begin), take));
    }
    blockPos_ += run;
    if (stop == end) continue;        // the line goes on in the next block
    if (*stop == kCtrlZ) break;       // the text ends here; haveByte notes it
    const std::uint8_t ended = *stop;
    ++blockPos_;  // the CR or the LF
    // CR LF, CR CR LF (a CR LF text written again through a text-mode stream) and LF CR
    // are one line end each.
    if (ended == kCarriageReturn) {
      if (nextByteIs(kLineFeed)) {
        ++blockPos_;
      } else if (nextByteIs(kCarriageReturn) && byteAfterNextIs(kLineFeed)) {
        blockPos_ += 2;
      }
    } else if (nextByteIs(kCarriageReturn)) {
      ++blockPos_;
    }
    break;
  }
  return readError_;
}
