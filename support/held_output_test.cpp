/*
 * Checks that HeldOutput passes calls through until hold, keeps them back until release, and then
 * gives them out in order. A fake screen stands for the console and Logged collects the log
 * appends, so each test can compare what has come through before and after the release. The later
 * tests cover attributes over several blocks and groups that are dropped.
 */
#include "support/held_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/fake_screen.h"

namespace {

// Joins each append as path|header|bytes, so an empty header shows as two bars. The writer keeps a
// pointer to this object, which must therefore outlive the HeldOutput that calls it.
struct Logged {
  std::vector<std::string> appends;
  HeldOutput::LogWriter writer() {
    return [this](std::string_view path, std::string_view header, std::string_view bytes) {
      appends.push_back(std::string(path) + "|" + std::string(header) + "|" + std::string(bytes));
    };
  }
};

TEST(HeldOutput, PassesThroughUntilHeldThenLetsEverythingOutInOrderAtRelease) {
  FakeScreen screen;
  Logged log;
  HeldOutput held(screen, log.writer());
  held.write("before\r\n");
  held.appendToLog("A.LOG", "", "one\r\n");
  EXPECT_EQ(screen.text(), "before\n");
  ASSERT_EQ(log.appends.size(), 1u);

  held.hold();
  held.setAttribute(0x0C);
  EXPECT_EQ(held.attribute(), 0x0C);  // as the held writes leave it
  // The two differ while holding: the change to 0x0C is only recorded, and the screen keeps its
  // own attribute.
  EXPECT_EQ(screen.attribute(), 0x07);
  held.write("red\r\n");
  held.errorLine("on stderr");
  held.appendToLog("B.LOG", "HEAD", "two\r\n");
  // Set back before the release, so the check of the red cell below shows that the changes were
  // played back around the text and not just the last one applied.
  held.setAttribute(0x07);
  EXPECT_EQ(screen.text(), "before\n");
  EXPECT_TRUE(screen.errors.empty());
  EXPECT_EQ(log.appends.size(), 1u);

  held.release();
  EXPECT_EQ(screen.text(), "before\nred\n");
  // Rows count from 0 here: row 1 is the second line, where "red" stands.
  EXPECT_EQ(screen.cell(1, 1).attribute, 0x0C);
  EXPECT_EQ(screen.errors, std::vector<std::string>{"on stderr"});
  EXPECT_EQ(log.appends, (std::vector<std::string>{"A.LOG||one\r\n", "B.LOG|HEAD|two\r\n"}));
  EXPECT_FALSE(held.holding());
  EXPECT_EQ(held.heldBytes(), 0u);
}

// Held blocks one after another, each with attribute changes, some of them to the
// attribute already in force: every cell gets the attribute it would have got unheld.
TEST(HeldOutput, BlockAfterBlockLeavesEveryCellInItsAttribute) {
  FakeScreen direct;
  FakeScreen screen;
  Logged log;
  HeldOutput held(screen, log.writer());
  // Makes the same call on a plain screen and on the held output, so the plain screen gives the
  // expected result.
  auto both = [&](auto call) {
    call(static_cast<ConsoleDevice&>(direct));
    call(static_cast<ConsoleDevice&>(held));
  };
  for (int block = 0; block < 3; ++block) {
    held.hold();
    // In the first block the screen already has 0x07 and nothing is held for this; in the later
    // ones it is a real change from the 0x1E the block before left, which hold must have picked
    // up.
    both([](ConsoleDevice& c) { c.setAttribute(0x07); });
    both([](ConsoleDevice& c) { c.write("a"); });
    both([](ConsoleDevice& c) { c.setAttribute(0x1E); });
    // Already in force, so it adds nothing to the held bytes.
    both([](ConsoleDevice& c) { c.setAttribute(0x1E); });
    both([](ConsoleDevice& c) { c.write("b"); });
    both([](ConsoleDevice& c) { c.setAttribute(0x07); });
    // Not a repeat, although "b" was written in 0x1E too: the 0x07 between them was held, and
    // without this call "c" would come out in 0x07.
    both([](ConsoleDevice& c) { c.setAttribute(0x1E); });
    both([](ConsoleDevice& c) { c.write("c\r\n"); });
    EXPECT_EQ(held.attribute(), 0x1E);
    held.release();
    EXPECT_EQ(screen.attribute(), direct.attribute());
  }
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 3; ++column) {
      EXPECT_EQ(screen.cell(row, column).attribute, direct.cell(row, column).attribute)
          << row << ',' << column;
      EXPECT_EQ(screen.cell(row, column).ch, direct.cell(row, column).ch);
    }
  }
  EXPECT_EQ(screen.text(), direct.text());
}

TEST(HeldOutput, ADroppedGroupGivesWayToWhatTheCallerSaysInItsPlace) {
  FakeScreen screen;
  Logged log;
  HeldOutput held(screen, log.writer());
  held.hold();
  for (std::string name : {"ONE", "TWO"}) {
    // Written before beginGroup, so this line stays even when the group is dropped.
    held.write("File: " + name + "\r\n");
    held.beginGroup(name);
    held.write("  written " + name + "\r\n");
    held.appendToLog("X.LOG", "", "Wrote " + name + "\r\n");
    held.endGroup();
  }
  // Writes through held itself, which release has already set to pass through; the lines therefore
  // land between the two "File:" lines.
  HeldOutput::DroppedGroup dropped = [&](std::string_view name) {
    held.write("  not written " + std::string(name) + "\r\n");
    held.appendToLog("X.LOG", "", "Not written " + std::string(name) + "\r\n");
  };
  held.release(&dropped);
  EXPECT_EQ(screen.text(), "File: ONE\n  not written ONE\nFile: TWO\n  not written TWO\n");
  // The "Wrote" appends were inside the groups and are gone; only the replacements reach the log.
  EXPECT_EQ(log.appends,
            (std::vector<std::string>{"X.LOG||Not written ONE\r\n", "X.LOG||Not written TWO\r\n"}));
}

}  // namespace
