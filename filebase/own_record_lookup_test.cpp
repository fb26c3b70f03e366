/*
 * Checks findOwnRecord against a .FB file built record by record, with a spy counting the reads.
 * The fixture keeps one OwnRecordNames for all lookups of a test, so what an earlier lookup
 * learned is there for the next one; the tests change the file or the area in between and see
 * whether the kept names are extended or dropped.
 */
#include "filebase/own_record_lookup.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "filebase/store_file.h"
#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"

namespace {

// The order of the members matters: host is made from spy, and context from host, options and
// config.
class OwnRecordLookupTest : public ::testing::Test {
 protected:
  OwnRecordLookupTest() {
    std::filesystem::create_directories(testHost.path("DATA"));
    area.baseDir = Text(testHost.path("DATA") + "/");
    area.baseName = "UTIL";
  }

  // Appends records with these names; each record's tail holds its index.
  void addRecords(const std::vector<std::string>& recordNames) {
    std::string bytes = testHost.exists("DATA/UTIL.FB") ? testHost.readFile("DATA/UTIL.FB") : "";
    for (const std::string& name : recordNames) {
      FileRecord record;
      record.name = name;
      // The size before the append, divided by the record size, is the new record's index. One
      // byte holds it, so the tail repeats from index 256 on (record 499 gets 243) and identifies
      // a record only below that.
      record.reservedTail.fill(static_cast<std::uint8_t>(bytes.size() / FileRecord::kSize));
      std::array<std::uint8_t, FileRecord::kSize> encoded = {};
      encodeFileRecord(record, encoded);
      bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    }
    testHost.writeFile("DATA/UTIL.FB", bytes);
  }

  std::optional<std::int32_t> find(const std::string& key, const std::string& listed) {
    std::optional<std::int32_t> index = 77;  // the lookup sets it on every path
    EXPECT_EQ(findOwnRecord(context, names, area, key, listed, &found, &index).code,
              DosError::kNone);
    return index;
  }

  int recordReads() const { return spy.count("read", "UTIL.FB"); }

  TestHost testHost;
  FaultingFileSystem spy{testHost.host().files};
  Host host = testHost.hostWith(spy);
  RunOptions options;
  HostConfig config;
  Context context{host, options, config};
  AreaRecord area;
  OwnRecordNames names;
  FileRecord found;
};

TEST_F(OwnRecordLookupTest, FirstRecordOfThePaddedOrTheListedNameWins) {
  addRecords({"A       .ZIP", "FOO.ZIP", "FOO     .ZIP", "B       .ZIP"});
  EXPECT_EQ(find("FOO     .ZIP", "FOO.ZIP"), 1);  // stored unpadded, met first
  // The tail shows that record 1 itself was read into found, not just that its index was returned.
  EXPECT_EQ(found.reservedTail[0], 1);
  EXPECT_EQ(find("B       .ZIP", "B.ZIP"), 3);
  EXPECT_EQ(found.name, "B       .ZIP");
  EXPECT_EQ(find("NONE    .ZIP", "NONE.ZIP"), std::nullopt);
}

TEST_F(OwnRecordLookupTest, RecordsAreReadOnceAndOnlyNewOnesLater) {
  std::vector<std::string> many;
  for (int i = 0; i < 500; ++i) many.push_back("F" + std::to_string(1000 + i) + "  .ZIP");
  addRecords(many);
  ASSERT_EQ(find("F1499  .ZIP", "F1499.ZIP"), 499);
  int readsOfFirstLookup = recordReads();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(find("F1000  .ZIP", "F1000.ZIP"), 0);
  // Each later lookup reads the one record it hands back, nothing of the scan again.
  EXPECT_EQ(recordReads(), readsOfFirstLookup + 100);

  // The new record must be numbered on from the 500 already known; counting from the start of the
  // added part would give 0.
  addRecords({"NEW     .ZIP"});
  EXPECT_EQ(find("NEW     .ZIP", "NEW.ZIP"), 500);
}

TEST_F(OwnRecordLookupTest, AnotherAreaOrAShorterFileIsReadAfresh) {
  addRecords({"A       .ZIP", "B       .ZIP"});
  ASSERT_EQ(find("B       .ZIP", "B.ZIP"), 1);
  // addRecords appends to what is there, so the file is emptied first. It then holds one record
  // instead of two, and names kept from before would still put B at 1 and find A.
  testHost.writeFile("DATA/UTIL.FB", "");
  addRecords({"B       .ZIP"});
  EXPECT_EQ(find("B       .ZIP", "B.ZIP"), 0);
  EXPECT_EQ(find("A       .ZIP", "A.ZIP"), std::nullopt);

  area.baseName = "GAMES";
  // The second area's file has the same bytes, so the index 0 would also come from the old names;
  // only the path checked below shows that the lookup changed areas.
  testHost.writeFile("DATA/GAMES.FB", testHost.readFile("DATA/UTIL.FB"));
  EXPECT_EQ(find("B       .ZIP", "B.ZIP"), 0);
  EXPECT_EQ(names.path, std::string(fileRecordsPath(area).view()));
}

}  // namespace
