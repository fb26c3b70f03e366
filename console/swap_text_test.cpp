/*
 * Checks swapText against a table of locations and uses, comparing the whole text each time.
 */
#include "console/swap_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SwapTextTest, FollowsTheSwapLocationInEachUsesSpelling) {
  struct Case {
    int location;
    SwapTextUse use;
    std::string text;
  };
  // Locations 3, 7 and -1 reach the default text. Location 0 is listed under both uses because its
  // spelling is the one that differs.
  const Case cases[] = {
      {0, SwapTextUse::kConsoleLine, "DISK space"}, {1, SwapTextUse::kConsoleLine, "EMS memory"},
      {2, SwapTextUse::kConsoleLine, "XMS memory"}, {3, SwapTextUse::kConsoleLine, "Disk file."},
      {-1, SwapTextUse::kConsoleLine, "Disk file."}, {0, SwapTextUse::kLogHeader, "Disk space"},
      {1, SwapTextUse::kLogHeader, "EMS memory"},   {2, SwapTextUse::kLogHeader, "XMS memory"},
      {7, SwapTextUse::kLogHeader, "Disk file."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(swapText(c.location, c.use).str(), c.text) << c.location;
  }
}

}  // namespace
