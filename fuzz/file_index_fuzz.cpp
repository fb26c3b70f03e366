// FILES.IDX lookups and appends over any FILES.IDX, with another program changing the file
// between them. Bit 0 of the first byte leaves the file out (the first call creates it);
// then come a 16-bit length and the file's bytes, then the calls, each an operation byte:
//   0  look a name up: a length byte (0 to 13) and the name
//   1  append a record: the name as for a lookup, then a 16-bit area
//   2  another program appends 21 bytes of the input
//   3  another program writes 21 bytes of the input over record (next byte); not between
//      an append of the run's and the run's next look at the file, which takes the file's
//      time then for that of its own append (a change in that moment that keeps the size
//      is one the run does not see)
//
// The run keeps its own copy of the file, hashed; every lookup must find what a search
// of the file's bytes as they are now finds (a binary search over records 1 to
// sortedCount - 1, then the first record of the name from record max(sortedCount, 0) on).
// A lookup leaves the file as it was; an append puts exactly its record after the file's
// last whole record.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "filebase/file_index_lookup.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_host.h"
#include "records/file_index_record.h"

namespace {

constexpr std::string_view kDataDir = "C:\\DATA\\";
constexpr std::string_view kIndexPath = "C:\\DATA\\FILES.IDX";

std::vector<FileIndexRecord> recordsOf(const std::vector<std::uint8_t>& bytes) {
  std::vector<FileIndexRecord> records;
  constexpr std::size_t kSize = FileIndexRecord::kSize;
  for (std::size_t at = 0; at + kSize <= bytes.size(); at += kSize) {
    records.push_back(decodeFileIndexRecord(std::span(bytes).subspan(at, kSize)));
  }
  return records;
}

// What a search of the file itself finds for the key: its area, or -1.
std::int32_t searchFile(const std::vector<std::uint8_t>& bytes, std::string_view key) {
  std::vector<FileIndexRecord> records = recordsOf(bytes);
  if (records.empty()) return -1;
  const auto count = static_cast<std::int64_t>(records.size());
  std::int64_t sortedCount = records.front().areaIndex;
  std::int64_t lo = 1;
  std::int64_t hi = sortedCount - 1;
  while (lo <= hi) {
    std::int64_t mid = lo + (hi - lo) / 2;
    if (mid >= count) {
      hi = mid - 1;
      continue;
    }
    const FileIndexRecord& record = records[static_cast<std::size_t>(mid)];
    int order = key.compare(record.name.view());
    if (order == 0) return record.areaIndex;
    if (order > 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  for (std::int64_t at = std::max<std::int64_t>(sortedCount, 0); at < count; ++at) {
    const FileIndexRecord& record = records[static_cast<std::size_t>(at)];
    if (record.name == key) return record.areaIndex;
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::uint8_t mode = input.byte();
  std::span<const std::uint8_t> initial = input.take(input.u16());
  FuzzHost fuzz;
  fuzz.files.writable = true;
  fuzz.files.directories.insert(std::string(kDataDir.substr(0, kDataDir.size() - 1)));
  if ((mode & 1) == 0) fuzz.files.addFile(kIndexPath, initial);

  RunOptions options;
  HostConfig config;
  config.dataDir = kDataDir;
  Context context{fuzz.host, options, config};
  FileIndexTable table;

  int calls = 0;
  bool appended = false;
  while (!input.empty() && calls++ < 64) {
    std::uint8_t operation = input.byte();
    switch (operation % 4) {
      case 0: {
        std::string_view key = FuzzInput::text(input.take(input.byte() % 14));
        bool existed = fuzz.files.files.count(kIndexPath) != 0;
        std::vector<std::uint8_t> before = existed ? fuzz.files.files[std::string(kIndexPath)]
                                                   : std::vector<std::uint8_t>();
        std::int32_t area = -2;
        FUZZ_CHECK(lookUpFileIndex(context, table, key, &area).ok());
        const std::vector<std::uint8_t>& now = fuzz.files.files[std::string(kIndexPath)];
        // A missing file is made with its header, sortedCount 1; a present one is left.
        if (existed) {
          FUZZ_CHECK(now == before);
        } else {
          FUZZ_CHECK(now.size() == FileIndexRecord::kSize);
          FUZZ_CHECK(recordsOf(now).front().areaIndex == 1);
        }
        FUZZ_CHECK(area == searchFile(now, key));
        appended = false;
        break;
      }
      case 1: {
        FileIndexRecord record;
        record.name = FuzzInput::text(input.take(input.byte() % 14));
        record.areaIndex = static_cast<std::int16_t>(input.u16());
        bool existed = fuzz.files.files.count(kIndexPath) != 0;
        std::vector<std::uint8_t> before = existed ? fuzz.files.files[std::string(kIndexPath)]
                                                   : std::vector<std::uint8_t>();
        FUZZ_CHECK(appendToFileIndex(context, table, record).ok());
        const std::vector<std::uint8_t>& now = fuzz.files.files[std::string(kIndexPath)];
        // A file the first append finds missing, or holding no whole record, gets its
        // header first: an entry in record 0 would be taken for the header.
        constexpr std::size_t kSize = FileIndexRecord::kSize;
        std::size_t wholeBefore = existed ? before.size() / kSize * kSize : 0;
        bool headerFirst = wholeBefore == 0;
        std::size_t whole = headerFirst ? kSize : wholeBefore;
        auto wholeEnd = now.begin() + static_cast<std::ptrdiff_t>(whole);
        FUZZ_CHECK(now.size() == whole + FileIndexRecord::kSize);
        std::array<std::uint8_t, FileIndexRecord::kSize> expected = {};
        encodeFileIndexRecord(record, expected);
        FUZZ_CHECK(std::equal(expected.begin(), expected.end(), wholeEnd));
        if (headerFirst) {
          FUZZ_CHECK(recordsOf(now).front().areaIndex == 1);
          FUZZ_CHECK(recordsOf(now).front().name.empty());
        } else {
          FUZZ_CHECK(std::equal(now.begin(), wholeEnd, before.begin()));
        }
        appended = true;
        break;
      }
      case 2: {
        std::span<const std::uint8_t> bytes = input.take(FileIndexRecord::kSize);
        if (bytes.empty()) break;
        std::vector<std::uint8_t>& file = fuzz.files.files[std::string(kIndexPath)];
        file.insert(file.end(), bytes.begin(), bytes.end());
        ++fuzz.files.versions[std::string(kIndexPath)];
        appended = false;  // the size the run's next look meets is not its own
        break;
      }
      default: {
        std::size_t record = input.byte();
        std::span<const std::uint8_t> bytes = input.take(FileIndexRecord::kSize);
        std::vector<std::uint8_t>& file = fuzz.files.files[std::string(kIndexPath)];
        std::size_t at = record * FileIndexRecord::kSize;
        if (!appended && at + bytes.size() <= file.size()) {
          std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
          ++fuzz.files.versions[std::string(kIndexPath)];
        }
        break;
      }
    }
  }
  return 0;
}
