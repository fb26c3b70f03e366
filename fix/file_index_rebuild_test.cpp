/*
 * Checks the comparison of two indexes and the way from entries to FILES.IDX bytes and back, all
 * in memory. A table of cases goes through changesOf, which turns each change into a short text,
 * so that the expected results read as plain lists. A second test encodes one entry and reads it
 * back with and without the header.
 */
#include "fix/file_index_rebuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

FileIndexEntry entry(const std::string& name, std::int16_t area) {
  FileIndexEntry out;
  out.length = static_cast<std::uint8_t>(name.size());
  // The name must fit the entry's array: it is copied whole, not cut to size as entryOf does.
  std::memcpy(out.name.data(), name.data(), name.size());
  out.area = area;
  return out;
}

// Each change as "+NAME@area", "-NAME@area" or "NAME@from>to".
std::vector<std::string> changesOf(const std::vector<FileIndexEntry>& present,
                                   const std::vector<FileIndexEntry>& rebuilt) {
  std::vector<std::string> out;
  for (const IndexChange& c : compareFileIndexes(present, rebuilt)) {
    std::string name(c.entry.nameView());
    switch (c.kind) {
      case IndexChange::Kind::kAdded: out.push_back("+" + name + "@" + std::to_string(c.entry.area)); break;
      case IndexChange::Kind::kRemoved: out.push_back("-" + name + "@" + std::to_string(c.entry.area)); break;
      case IndexChange::Kind::kMoved:
        out.push_back(name + "@" + std::to_string(c.fromArea) + ">" + std::to_string(c.entry.area));
        break;
    }
  }
  return out;
}

TEST(IndexComparison, NamesAreasAndCountsMakeTheChanges) {
  struct Case {
    const char* name;
    std::vector<FileIndexEntry> present;
    std::vector<FileIndexEntry> rebuilt;
    std::vector<std::string> changes;
  };
  // The order of the expected changes counts: names rise whatever the kind of change, so "+B@1"
  // stands before "-C@2", and within one name the moves come first.
  const Case cases[] = {
      {"another order is no change", {entry("B", 1), entry("A", 0)}, {entry("A", 0), entry("B", 1)}, {}},
      {"added and removed", {entry("A", 0), entry("C", 2)}, {entry("A", 0), entry("B", 1)},
       {"+B@1", "-C@2"}},
      {"moved", {entry("A", 3)}, {entry("A", 1)}, {"A@3>1"}},
      // A name in two areas that lost one of them: the other record stays.
      {"one of two areas lost", {entry("A", 0), entry("A", 2)}, {entry("A", 2)}, {"-A@0"}},
      // A refreshed entry indexed twice: the second record goes.
      {"indexed twice", {entry("A", 1), entry("A", 1)}, {entry("A", 1)}, {"-A@1"}},
      {"a name that is a prefix of another", {entry("AB", 0)}, {entry("A", 0), entry("AB", 0)},
       {"+A@0"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(changesOf(c.present, c.rebuilt), c.changes) << c.name;
  }
}

TEST(IndexComparison, AHeaderWithoutANameIsNoEntryButARecordZeroWithOneIs) {
  std::vector<FileIndexEntry> records = {entry("FOO     .ZIP", 4)};
  std::vector<std::uint8_t> bytes = fileIndexBytes(records);
  // The header and one entry, 21 bytes each. Another size ends the test here, so that the reads at
  // fixed offsets below stay inside the vector.
  ASSERT_EQ(bytes.size(), 42u);
  EXPECT_EQ(bytes[13], 1);  // sortedCount 1: nothing ordered
  EXPECT_EQ(fileIndexEntries(bytes).size(), 1u);
  // An index that a toss began without a header: its first entry stands in record 0.
  std::vector<std::uint8_t> headless(bytes.begin() + 21, bytes.end());
  // Must hold before the next line reads element 0, hence an ASSERT and not an EXPECT.
  ASSERT_EQ(fileIndexEntries(headless).size(), 1u);
  EXPECT_EQ(fileIndexEntries(headless)[0].area, 4);
}

}  // namespace
