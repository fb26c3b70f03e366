/*
 * Checks the paged table around its page boundaries: records keep their address and contents while
 * appends add pages, clear keeps the pages, and releaseUnusedPages drops those a smaller reread
 * leaves over.
 */
#include "filebase/file_index_entries.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

FileIndexEntry entryNumbered(std::size_t number) {
  FileIndexEntry entry;
  char name[16];
  // Seven digits make the name exactly 12 characters, as in N0000007.ZIP, which fills the entry's
  // name array with no room to spare.
  std::snprintf(name, sizeof name, "N%07zu.ZIP", number);
  std::string text(name);
  entry.length = static_cast<std::uint8_t>(text.size());
  text.copy(entry.name.data(), entry.name.size());
  entry.area = static_cast<std::int16_t>(number % 300);
  return entry;
}

constexpr std::size_t kPage = FileIndexEntries::kPageEntries;

TEST(FileIndexEntries, AppendsNeverMoveTheRecordsAlreadyHeld) {
  FileIndexEntries entries;
  for (std::size_t i = 0; i < kPage; ++i) entries.pushBack(entryNumbered(i));
  const FileIndexEntry* first = &entries[0];
  const FileIndexEntry* lastOfPage = &entries[kPage - 1];
  // Three full pages and 5 records more need a fourth page, hence the pageCount of 4.
  for (std::size_t i = kPage; i < 3 * kPage + 5; ++i) entries.pushBack(entryNumbered(i));

  EXPECT_EQ(&entries[0], first);
  EXPECT_EQ(&entries[kPage - 1], lastOfPage);
  EXPECT_EQ(entries.size(), 3 * kPage + 5);
  EXPECT_EQ(entries.pageCount(), 4u);
  for (std::size_t i : {std::size_t{0}, kPage - 1, kPage, 2 * kPage + 1, 3 * kPage + 4}) {
    EXPECT_EQ(entries[i].nameView(), entryNumbered(i).nameView()) << i;
    EXPECT_EQ(entries[i].area, entryNumbered(i).area) << i;
  }
}

TEST(FileIndexEntries, ARereadKeepsItsPagesAndTheSmallerOneLetsTheRestGo) {
  FileIndexEntries entries;
  for (std::size_t i = 0; i < 2 * kPage + 1; ++i) entries.pushBack(entryNumbered(i));
  entries.clear();
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(entries.pageCount(), 3u);

  // Starting at 7 gives slot 0 another name than before, so a record left from the first fill
  // would show.
  for (std::size_t i = 0; i < 10; ++i) entries.pushBack(entryNumbered(i + 7));
  entries.releaseUnusedPages();
  EXPECT_EQ(entries.pageCount(), 1u);
  EXPECT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries.front().nameView(), "N0000007.ZIP");
  EXPECT_EQ(entries[9].nameView(), "N0000016.ZIP");

  entries.clear();
  // With no records the pages needed come to (0 + 65535) / 65536 = 0, so even the last page goes.
  entries.releaseUnusedPages();
  EXPECT_EQ(entries.pageCount(), 0u);
}

}  // namespace
