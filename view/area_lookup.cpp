/*
 * Scans FAREAS.IDX and the area records one at a time, to gather short names or to settle which
 * area a typed word means. The search tries index name, number and base name in that order, and
 * *areaNo carries the state between them: while it equals areaCount, nothing has matched. The
 * first two yield just a number, so the record is then read; the last finds the record itself on
 * the way.
 */
#include "view/area_lookup.h"

#include <algorithm>
#include <span>
#include <vector>

#include "records/area_index_record.h"
#include "records/record_reader.h"
#include "support/text_helpers.h"
#include "view/store_opening.h"

namespace {

// The record a number names (1 for the first), or `count` when it names none: 0, or a
// number past the last record however many digits it has.
std::int64_t areaNumbered(std::string_view digits, std::int64_t count) {
  std::int64_t number = 0;
  for (char c : digits) {
    number = number * 10 + (c - '0');
    // Leaving at once keeps a long run of digits from overflowing: with count 5, "12" goes 1, 12
    // and gives 5, while "5" gives 4.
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
  (void)readRecords(index, 0, decodeAreaIndexRecord,
                    [&](const AreaIndexRecord& record, std::int64_t) {
                      // emplace leaves a key already present alone, so a later duplicate does not
                      // replace the first name.
                      names.emplace(record.areaIndex, record.name.str());
                    });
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
    (void)readRecords(index, 0, decodeAreaIndexRecord,
                      [&](const AreaIndexRecord& record, std::int64_t) {
                        if (record.areaIndex >= 0 && record.areaIndex < areaCount &&
                            upperCaseText(record.name.view()).view() == upper.view()) {
                          *areaNo = record.areaIndex;
                          return false;
                        }
                        return true;
                      });
  }
  // Comes second, so an index name made of digits wins over the number.
  if (*areaNo == areaCount && allDigits(wanted)) {
    *areaNo = areaNumbered(wanted, areaCount);
  }
  std::vector<std::uint8_t> bytes(AreaRecord::kSize);
  if (*areaNo < areaCount) {
    Status status = areaFile.read(*areaNo, bytes);
    // When the read fails, *area stays untouched although *areaNo already names the record.
    if (status.ok()) *area = decodeAreaRecord(bytes);
    return status;
  }
  auto named = [&](const AreaRecord& candidate) {
    // Without this test an empty `wanted` would match an area that has no base name.
    return !candidate.baseName.empty() &&
           upperCaseText(candidate.baseName.view()).view() == upper.view();
  };
  return readRecords(areaFile, 0, decodeAreaRecord,
                     [&](const AreaRecord& candidate, std::int64_t at) {
                       if (!named(candidate)) return true;
                       *areaNo = at;
                       *area = candidate;
                       return false;
                     });
}
