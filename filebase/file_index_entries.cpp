#include "filebase/file_index_entries.h"

void FileIndexEntries::pushBack(const FileIndexEntry& entry) {
  std::size_t page = count_ / kPageEntries;
  if (page == pages_.size()) {
    pages_.emplace_back();
    // Reserved whole and never filled past it, so the page is never reallocated; its
    // memory is touched only as records arrive.
    pages_.back().reserve(kPageEntries);
  }
  pages_[page].push_back(entry);
  ++count_;
}

void FileIndexEntries::clear() {
  for (std::vector<FileIndexEntry>& page : pages_) page.clear();
  count_ = 0;
}

void FileIndexEntries::releaseUnusedPages() {
  std::size_t used = (count_ + kPageEntries - 1) / kPageEntries;
  pages_.resize(used);
}
