/*
 * Checks the search on a table built in memory, with no file involved.
 */
#include "desc/archiver_table.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiverTable, FirstActiveExactMatchWins) {
  ArchiverTable table;
  auto add = [&](std::uint8_t active, const char* extension, const char* command) {
    ArchiverRecord record;
    record.active = active;
    record.extension = extension;
    record.commandText = command;
    table.records.push_back(record);
  };
  // The order matters: ZIP must pass over "Zip" and the inactive record and stop before "second~".
  add(1, "Zip", "case~");
  add(0, "ZIP", "off~");
  add(1, "ZIP", "first~");
  add(1, "ZIP", "second~");
  add(1, "", "none~");
  EXPECT_EQ(findArchiver(table, "ZIP")->commandText.str(), "first~");
  EXPECT_EQ(findArchiver(table, "Zip")->commandText.str(), "case~");
  EXPECT_EQ(findArchiver(table, "")->commandText.str(), "none~");
  // The start of a known extension is not a match.
  EXPECT_EQ(findArchiver(table, "ZI"), nullptr);
  EXPECT_EQ(findArchiver(table, "ARJ"), nullptr);
}

}  // namespace
