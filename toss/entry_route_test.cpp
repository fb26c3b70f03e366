/*
 * Checks EntryRoute as a plain value, with no toss state or files. Routes are built through the
 * named constructors, passed through offline() where needed, and asked for their kind, record and
 * duplicate status.
 */
#include "toss/entry_route.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Kind = EntryRoute::Kind;

TEST(EntryRoute, AnOfflineEntryKeepsItsPlaceAndASkipStaysASkip) {
  struct Case {
    EntryRoute route;
    Kind offlineKind;
    std::optional<std::int32_t> offlineRecord;
  };
  // Record 0 has a row of its own because it is a valid index: it must not be mistaken for having
  // no record.
  const Case cases[] = {
      {EntryRoute(), Kind::kOffline, std::nullopt},
      {EntryRoute::append(), Kind::kOffline, std::nullopt},
      {EntryRoute::refresh(3), Kind::kOffline, 3},
      {EntryRoute::refresh(0), Kind::kOffline, 0},
      {EntryRoute::skipSameArea(), Kind::kSkipSameArea, std::nullopt},
      {EntryRoute::skipDuplicate(), Kind::kSkipDuplicate, std::nullopt},
      {EntryRoute::skipNotMoved(), Kind::kSkipNotMoved, std::nullopt},
      {EntryRoute::skipMissing(), Kind::kSkipMissing, std::nullopt},
  };
  for (const Case& c : cases) {
    EntryRoute offline = c.route.offline();
    // The kind is cast to int for the message because a scoped enumeration has no stream output of
    // its own.
    EXPECT_EQ(offline.kind(), c.offlineKind) << static_cast<int>(c.route.kind());
    EXPECT_EQ(offline.refreshedRecord(), c.offlineRecord) << static_cast<int>(c.route.kind());
  }
}

TEST(EntryRoute, OnlyTheDuplicateSkipsLeaveOutTheDescription) {
  EXPECT_TRUE(EntryRoute::skipSameArea().isDuplicate());
  EXPECT_TRUE(EntryRoute::skipDuplicate().isDuplicate());
  EXPECT_TRUE(EntryRoute::skipNotMoved().isDuplicate());
  // A missing file is no duplicate, so skipMissing belongs here although it is a skip.
  for (EntryRoute route : {EntryRoute(), EntryRoute::append(), EntryRoute::refresh(1),
                           EntryRoute::append().offline(), EntryRoute::skipMissing()}) {
    EXPECT_FALSE(route.isDuplicate()) << static_cast<int>(route.kind());
  }
}

TEST(EntryRoute, OnlyARefreshNamesARecord) {
  EXPECT_EQ(EntryRoute::refresh(7).refreshedRecord(), 7);
  EXPECT_EQ(EntryRoute::refresh(7).kind(), Kind::kRefresh);
  EXPECT_EQ(EntryRoute::append().refreshedRecord(), std::nullopt);
  // A default route is unset, so an entry not yet routed cannot pass for an append.
  EXPECT_EQ(EntryRoute().kind(), Kind::kUnset);
}

}  // namespace
