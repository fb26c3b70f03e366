/*
 * Pins down how console text is measured and broken into lines. The tests build a ConsoleText or a
 * path, let appendLines or appendPathLines append to a string, and split it with linesOf to
 * compare whole lines. The expected lines rest on a room of 79 columns, indent included.
 */
#include "view/console_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Text after the last line feed is not returned as a line but fails the test: "ab\ncd" leaves
// start at 3 while the size is 5.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(start, text.size()) << "a line without its line feed";
  return lines;
}

TEST(ConsoleLinesTest, ColumnsCountCharactersUnderUtf8AndBytesOtherwise) {
  // Six characters in ten bytes, since the arrow and the bullet take three bytes each in UTF-8.
  EXPECT_EQ(shownColumns("\u2190]0;x\u2022", TextForm{true, false}), 6u);
  EXPECT_EQ(shownColumns("\xC4\xCD", TextForm{false, true}), 2u);
  EXPECT_EQ(shownColumns("", TextForm{}), 0u);
}

TEST(ConsoleLinesTest, ALineEndsAtABlankOfTheViewersWordsNeverInsideARecordsText) {
  const std::string name = "GHOST   .ZIP";
  struct Case {
    const char* what;
    ConsoleText text;
    std::size_t indent;
    TextForm form;
    std::vector<std::string> lines;
  };
  std::string words70 = std::string(70, 'w');
  // An indent of 2 leaves 77 columns. In the padded-name case 2 + 70 + 1 + 12 makes 85, so the
  // name moves down whole and the blank before it is dropped; the blanks inside it are no place to
  // break.
  std::vector<Case> cases = {
      {"a short text is one line", ConsoleText().words("short words"), 2, {},
       {"  short words"}},
      {"a text that fills the room exactly", ConsoleText().words(std::string(77, 'x')), 2, {},
       {"  " + std::string(77, 'x')}},
      {"the blank past the room ends the line",
       ConsoleText().words(std::string(77, 'x') + " next"), 2, {},
       {"  " + std::string(77, 'x'), "  next"}},
      {"a padded name moves to the next line whole",
       ConsoleText().words(words70 + " ").kept(name).words(" is gone"), 2, {},
       {"  " + words70, "  " + name + " is gone"}},
      {"a word too long for any line is cut where the line is full",
       ConsoleText().words(std::string(100, 'y')), 0, {},
       {std::string(79, 'y'), std::string(21, 'y')}},
      {"UTF-8 glyphs count one column each and are never cut",
       ConsoleText().kept(std::string(40, 'a')).kept([] {
         std::string arrows;
         for (int k = 0; k < 45; ++k) arrows += "\u2190";
         return arrows;
       }()),
       0, TextForm{true, false},
       {std::string(40, 'a') + [] {
          std::string arrows;
          for (int k = 0; k < 39; ++k) arrows += "\u2190";
          return arrows;
        }(),
        "\u2190\u2190\u2190\u2190\u2190\u2190"}},
  };
  for (const Case& c : cases) {
    std::string out;
    c.text.appendLines(out, c.indent, c.form);
    EXPECT_EQ(linesOf(out), c.lines) << c.what;
    for (const std::string& line : linesOf(out)) {
      EXPECT_LE(shownColumns(line, c.form), kLineColumns) << c.what;
    }
  }
}

TEST(ConsoleLinesTest, APathBreaksAfterASeparatorAndKeepsEveryByte) {
  const std::string lead = "      base  ";
  const std::string dir = "C:\\" + std::string(60, 'D') + "\\SUB\\";
  struct Case {
    std::string path;
    std::vector<std::string> lines;
  };
  // The lead takes 12 columns. With the 60 D's the first line reaches 76, and "SUB\" would make it
  // 80, so the break falls before it. An empty path also loses the lead's trailing blanks.
  std::vector<Case> cases = {
      {"C:\\DATA\\UTIL", {lead + "C:\\DATA\\UTIL"}},
      {"", {"      base"}},
      {dir + "AREANAME", {lead + "C:\\" + std::string(60, 'D') + "\\",
                          std::string(12, ' ') + "SUB\\AREANAME"}},
      {"/" + std::string(90, 'n'), {lead + "/" + std::string(66, 'n'),
                                    std::string(12, ' ') + std::string(24, 'n')}},
  };
  for (const Case& c : cases) {
    std::string out;
    appendPathLines(out, lead, c.path, TextForm{});
    EXPECT_EQ(linesOf(out), c.lines) << c.path;
  }
  // A control byte of the record shows as the console shows it, in its column.
  std::string out;
  appendPathLines(out, lead, "C:\\\x1b[2J\\", TextForm{true, false});
  EXPECT_EQ(out, lead + "C:\\\u2190[2J\\\n");
}

}  // namespace
