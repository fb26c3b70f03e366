/*
 * Checks that resetEntry gives a used file record its starting values and that currentDateTime
 * passes on the host's clock. The fixture supplies a fake clock and environment, so the dates
 * depend only on what a test sets before the call.
 */
#include "toss/toss_state.h"

#include <gtest/gtest.h>

#include "testkit/fake_host.h"

namespace {

class ResetEntryTest : public ::testing::Test {
 protected:
  // Set before any call, because resetEntry copies the name into the record.
  ResetEntryTest() { options.uploaderName = "MLD 1.10"; }

  TestHost testHost;
  RunOptions options;
  HostConfig config;
  Context context{testHost.host(), options, config};
  // Declared after context, to which it keeps a reference.
  TossState state{context};
};

TEST_F(ResetEntryTest, GivesTheStartingValues) {
  state.fileRec.name = "OLD.ZIP";
  state.fileRec.description = "old";
  state.fileRec.size = 7;
  state.fileRec.flags = 56;
  state.fileRec.points = 9;
  state.fileRec.reservedA = 1;
  state.fileRec.reservedB = 2;
  state.fileRec.reservedC = 3;
  state.fileRec.extDescIndex = 12;
  // A pattern other than zero, so that clearing the tail would be noticed.
  state.fileRec.reservedTail.fill(0xAB);

  resetEntry(state);

  const FileRecord& r = state.fileRec;
  EXPECT_TRUE(r.name.empty());
  EXPECT_TRUE(r.description.empty());
  EXPECT_EQ(r.extDescIndex, -1);
  // The value of FileRecord::kUnmeasuredSizeBytes, written out so that a change of the constant
  // fails here.
  EXPECT_EQ(r.size, 145);
  // The fake clock stands at 06/07/1996 14:03:27.
  EXPECT_EQ(r.uploadDate, 834148800 + 2 * 3600 + 3 * 60 + 27);
  EXPECT_EQ(r.fileDate, r.uploadDate);
  EXPECT_EQ(r.flags, 0);
  EXPECT_EQ(r.points, 0);
  EXPECT_EQ(r.reservedA, 0);
  EXPECT_EQ(r.reservedB, 0);
  EXPECT_EQ(r.reservedC, 0);
  EXPECT_EQ(r.uploader, "MLD 1.10");
  for (std::uint8_t b : r.reservedTail) EXPECT_EQ(b, 0xAB);
}

TEST_F(ResetEntryTest, UploadDateFollowsTz) {
  testHost.environment.variables["TZ"] = "EST005";
  resetEntry(state);
  // Seven hours instead of two: the zone adds five to the same clock time.
  EXPECT_EQ(state.fileRec.uploadDate, 834148800 + 7 * 3600 + 3 * 60 + 27);
  EXPECT_EQ(state.fileRec.fileDate, state.fileRec.uploadDate);
}

TEST_F(ResetEntryTest, ClockOutOfRangeKeepsTheOldDate) {
  state.fileRec.uploadDate = 4242;
  state.fileRec.fileDate = 1;
  // Past 2038, where signed 32-bit Unix seconds end.
  testHost.clock.time.year = 2040;
  resetEntry(state);
  EXPECT_EQ(state.fileRec.uploadDate, 4242);
  // Not the old 1: fileDate is copied from uploadDate even when that was left unchanged.
  EXPECT_EQ(state.fileRec.fileDate, 4242);
}

TEST_F(ResetEntryTest, CurrentDateTimeDropsWeekdayAndHundredths) {
  // The fourth value, 1, is the weekday and the last, 99, the hundredths.
  testHost.clock.time = {2001, 12, 31, 1, 23, 59, 58, 99};
  DateTime now = currentDateTime(state);
  EXPECT_EQ(now.year, 2001);
  EXPECT_EQ(now.month, 12);
  EXPECT_EQ(now.day, 31);
  EXPECT_EQ(now.hour, 23);
  EXPECT_EQ(now.minute, 59);
  EXPECT_EQ(now.second, 58);
}

}  // namespace
