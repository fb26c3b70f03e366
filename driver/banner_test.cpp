/*
 * Checks the banner and the usage screen as they appear on a fake screen, both as text and as
 * colours. The row numbers depend on the banner taking exactly four rows, so a change to its
 * height moves all the usage rows checked here.
 */
#include "driver/banner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/banner_texts.h"
#include "testkit/fake_host.h"
#include "support/identity.h"
#include "tests/run_stop_code.h"

namespace {

const std::string kDot(1, static_cast<char>(250));

TEST(Banner, TextsAreDecipheredToTheirPlainForms) {
  EXPECT_EQ(bannerTitle().size(), 15u);
  // 45 is also the capacity of the PString that returns this text, so it has no room to grow
  // unless the type changes.
  EXPECT_EQ(bannerRightsHolder().size(), 45u);
  EXPECT_EQ(defaultUploaderText(), "MLD 1.10");
}

TEST(Banner, ShowsTitleDateAndDescriptionOnOneLine) {
  TestHost t;
  showBanner(t.host());
  std::vector<std::string> lines = t.screen.lines();
  // Drops the row the cursor stands on after the banner's last line end.
  lines.resize(4);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "",
                       "MELDITOR Import 1.10 " + kDot + " June 7, 1996 " + kDot +
                           " FILES.BBS to Quorvane 2.99 converter",
                       "Copyright (C) 2026 by the MELDITOR developers", ""}));
  // Title red, dots and date light red, description cyan, back to grey afterwards.
  EXPECT_EQ(t.screen.cell(1, 1).attribute, 0x04);
  // Title, blank and version fill columns 1 to 20 (15 + 1 + 4), a blank follows, and the first dot
  // is in column 22. The description's first letter is in column 39.
  EXPECT_EQ(t.screen.cell(1, 22).attribute, 0x0C);
  EXPECT_EQ(t.screen.cell(1, 40).attribute, 0x03);
  EXPECT_EQ(t.screen.attribute(), 0x07);
}

TEST(Banner, UsageScreenEndsWithExitCodeOne) {
  TestHost t;
  EXPECT_EQ(stopCode(showUsage(t.host())), 1);
  std::vector<std::string> lines = t.screen.lines();
  ASSERT_GE(lines.size(), 27u);
  // Row 4 is the first after the banner, so usage line n stands in row 4 + n: the line on case and
  // order, index 21, is in row 25.
  EXPECT_EQ(lines[4], "Syntax:  MELDITOR.EXE [arguments]");
  EXPECT_EQ(lines[6], "-A\"???\"  Read from files.bb? in alternate pathspec.");
  EXPECT_EQ(lines[25], "Arguements are not case sensitive and can appear in any order.");
  EXPECT_EQ(lines[26], "For complete information, refer to the programme documentation.");
  ASSERT_GE(lines.size(), 28u);
  EXPECT_EQ(lines[27], "-N  Dry run: show what would be done, change nothing.");
}

}  // namespace
