#include "view/area_lookup.h"

#include <algorithm>
#include <span>
#include <vector>

#include "records/area_index_record.h"
#include "support/text_helpers.h"
#include "view/store_opening.h"

namespace {

// The record a number names (1 for the first), or `count` when it names none: 0, or a
// number past the last record however many digits it has.
std::int64_t areaNumbered(std::string_view digits, std::int64_t count) {
  std::int64_t number = 0;
  for (char c : digits) {
    number = number * 10 + (c - '0');
    if (number > count) return count;
  }
  return number == 0 ? count : number - 1;
}

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::map<std::int16_t, std::string> areaShortNames(FileSystem& files, std::string_view path) {
  std::map<std::int16_t, std::string> names;
  RecordFile index;
  if (!openStore(files, path, AreaIndexRecord::kSize, &index).open()) return names;
  RecordScanner scanner(index, 0);
  std::span<const std::uint8_t> bytes;
  std::int64_t at = 0;
  while (scanner.next(&bytes, &at)) {
    AreaIndexRecord record = decodeAreaIndexRecord(bytes);
    names.emplace(record.areaIndex, record.name.str());
  }
  return names;
}

Status findArea(FileSystem& files, std::string_view areaIndexPath, RecordFile& areaFile,
                std::int64_t areaCount, std::string_view wanted, std::int64_t* areaNo,
                AreaRecord* area) {
  *areaNo = areaCount;
  const Text upper = upperCaseText(wanted);
  // A FAREAS.IDX that cannot be read names nothing; the other two ways still may.
  RecordFile index;
  if (openStore(files, areaIndexPath, AreaIndexRecord::kSize, &index).open()) {
    RecordScanner scanner(index, 0);
    std::span<const std::uint8_t> bytes;
    std::int64_t at = 0;
    while (*areaNo == areaCount && scanner.next(&bytes, &at)) {
      AreaIndexRecord record = decodeAreaIndexRecord(bytes);
      if (record.areaIndex >= 0 && record.areaIndex < areaCount &&
          upperCaseText(record.name.view()).view() == upper.view()) {
        *areaNo = record.areaIndex;
      }
    }
  }
  if (*areaNo == areaCount && allDigits(wanted)) {
    *areaNo = areaNumbered(wanted, areaCount);
  }
  std::vector<std::uint8_t> bytes(AreaRecord::kSize);
  if (*areaNo < areaCount) {
    Status status = areaFile.read(*areaNo, bytes);
    if (status.ok()) *area = decodeAreaRecord(bytes);
    return status;
  }
  RecordScanner scanner(areaFile, 0);
  std::span<const std::uint8_t> record;
  std::int64_t at = 0;
  while (scanner.next(&record, &at)) {
    AreaRecord candidate = decodeAreaRecord(record);
    if (!candidate.baseName.empty() && upperCaseText(candidate.baseName.view()).view() == upper.view()) {
      *areaNo = at;
      *area = candidate;
      return Status::success();
    }
  }
  return scanner.status();
}
