#include "view/text_block.h"

TextBlock::TextBlock(TextSink& sink)
    : sink_(sink),
      data_(std::make_unique_for_overwrite<char[]>(ReplacingFile::kBlockBytes + kSlackBytes)),
      capacity_(ReplacingFile::kBlockBytes + kSlackBytes) {}

Status TextBlock::flush() {
  if (status_.ok() && size_ > 0) status_ = sink_.writeBlock(&data_, size_, capacity_);
  size_ = 0;
  return status_;
}

void TextBlock::makeRoom(std::size_t n) {
  (void)flush();
  if (n <= capacity_) return;
  // A text larger than a block (a long name from the environment) gets a block its size.
  data_ = std::make_unique_for_overwrite<char[]>(n);
  capacity_ = n;
}
