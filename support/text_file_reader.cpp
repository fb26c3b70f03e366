#include "support/text_file_reader.h"

#include <algorithm>
#include <array>

TextFileReader::TextFileReader(File& file, std::uint64_t maxBytes)
    : file_(file),
      block_(static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, maxBytes))),
      maxBytes_(maxBytes) {}

bool TextFileReader::haveByte() {
  if (!readError_.ok() || textEnded_) return false;
  if (blockPos_ < blockUsed_) {
    if (block_[blockPos_] != kCtrlZ) return true;
    textEnded_ = true;
    return false;
  }
  std::size_t got = 0;
  std::size_t wanted = static_cast<std::size_t>(
      std::min<std::uint64_t>(block_.size(), maxBytes_ - std::min(maxBytes_, fileOffset_)));
  if (wanted == 0) {
    textEnded_ = true;
    return false;
  }
  Status status = file_.readAt(fileOffset_, std::span(block_).first(wanted), &got);
  if (!status.ok()) {
    readError_ = std::move(status);
    return false;
  }
  got = std::min(got, wanted);
  const bool first = fileOffset_ == 0;
  fileOffset_ += got;
  blockUsed_ = got;
  blockPos_ = 0;
  // A byte-order mark that a Windows editor puts before the text is no part of it.
  if (first && got >= kByteOrderMark.size() &&
      std::equal(kByteOrderMark.begin(), kByteOrderMark.end(), block_.begin())) {
    blockPos_ = kByteOrderMark.size();
    if (blockPos_ == blockUsed_) return haveByte();
  }
  if (got == 0 || block_[blockPos_] == kCtrlZ) {
    textEnded_ = true;
    return false;
  }
  return true;
}

bool TextFileReader::nextByteIs(std::uint8_t byte) {
  return haveByte() && block_[blockPos_] == byte;
}

bool TextFileReader::byteAfterNextIs(std::uint8_t byte) {
  if (!haveByte()) return false;
  if (blockPos_ + 1 >= blockUsed_) {
    // The byte after lies in the next block: the one in hand moves to the front, and the
    // block is filled up behind it.
    block_[0] = block_[blockPos_];
    std::size_t got = 0;
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(
        block_.size() - 1, maxBytes_ - std::min(maxBytes_, fileOffset_)));
    blockPos_ = 0;
    blockUsed_ = 1;
    if (wanted == 0) return false;
    Status status = file_.readAt(fileOffset_, std::span(block_).subspan(1, wanted), &got);
    if (!status.ok()) {
      readError_ = std::move(status);
      return false;
    }
    got = std::min(got, wanted);
    fileOffset_ += got;
    blockUsed_ += got;
    if (blockUsed_ < 2) return false;
  }
  return block_[blockPos_ + 1] == byte;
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
