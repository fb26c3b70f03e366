// The run's FILES.IDX records in memory: a name and an area each, kept in pages of a
// fixed count. An append fills the last page or adds one and never moves the records
// already held, so a table that grows while the run appends never stands in memory twice
// (as a doubled array would while it is copied), and what it holds beyond its records is
// at most one page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct FileIndexEntry {
  std::array<char, 12> name = {};
  std::uint8_t length = 0;
  std::int16_t area = 0;

  std::string_view nameView() const { return std::string_view(name.data(), length); }
};

class FileIndexEntries {
 public:
  static constexpr std::size_t kPageEntries = std::size_t{1} << 16;

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const FileIndexEntry& operator[](std::size_t index) const {
    return pages_[index / kPageEntries][index % kPageEntries];
  }
  const FileIndexEntry& front() const { return (*this)[0]; }

  void pushBack(const FileIndexEntry& entry);
  // Forgets every record; the pages stay for the records read next.
  void clear();
  // Lets go of the pages that hold no record.
  void releaseUnusedPages();
  // Pages taken, each holding room for kPageEntries records.
  std::size_t pageCount() const { return pages_.size(); }

 private:
  std::vector<std::vector<FileIndexEntry>> pages_ = {};
  std::size_t count_ = 0;
};
