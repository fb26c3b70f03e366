// The block a publishing command builds its text in before the text goes to its sink: a
// record's lines are written straight into it, and only whole blocks of
// ReplacingFile::kBlockBytes or more leave it, so that the file takes each as it stands
// (no copy into a block of its own) in one write.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "host/file_system.h"
#include "view/replacing_file.h"

class TextBlock {
 public:
  // Room past a full block: what one record's text can need, written before the block
  // goes out.
  static constexpr std::size_t kSlackBytes = 64 * 1024;

  explicit TextBlock(TextSink& sink);
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  // Room for at least n bytes at the end of the text, written through the pointer and
  // taken with commit. Nothing is sent while the room is in use.
  char* reserve(std::size_t n) {
    if (capacity_ - size_ < n) makeRoom(n);
    return data_.get() + size_;
  }
  // The bytes from the reserved room up to end are text; a full block goes to the sink.
  void commit(const char* end) {
    size_ = static_cast<std::size_t>(end - data_.get());
    if (size_ >= ReplacingFile::kBlockBytes) (void)flush();
  }
  void append(std::string_view text) {
    char* at = reserve(text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    commit(at + text.size());
  }

  // Sends what the block holds; the first failure stays.
  Status flush();

 private:
  void makeRoom(std::size_t n);

  TextSink& sink_;
  std::unique_ptr<char[]> data_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  Status status_ = {};
};
