#include "view/list_export.h"

#include <gtest/gtest.h>

namespace {

// Keeps the lines exactly as given: unlike forEachFile, it drops no trailing empty line.
PublishedFile fileOf(const char* paddedName, std::vector<std::string> lines) {
  PublishedFile file;
  file.record.name = paddedName;
  for (const std::string& line : lines) file.lines.emplace_back(line);
  return file;
}

TEST(ListEntryText, WritesTheLinesTheListReaderTakesBack) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string text;
  };
  // FOO.ZIP is 7 characters long, so 13 - 7 = 6 blanks bring its description to column 14; the 12
  // characters of ABCDEFGH.ZIP leave just one.
  const std::vector<Case> cases = {
      {"FOO     .ZIP", {"Great tool"}, "FOO.ZIP      Great tool\r\n"},
      {"ABCDEFGH.ZIP", {"Twelve"}, "ABCDEFGH.ZIP Twelve\r\n"},
      {"README  ", {"No extension"}, "README       No extension\r\n"},
      {"A       .C", {"Short extension"}, "A.C          Short extension\r\n"},
      {"low     .zip", {"Lower case"}, "low.zip      Lower case\r\n"},
      {"ABCDEFGH", {"Eight"}, "ABCDEFGH     Eight\r\n"},
      {"\xC9\x80      .\xFF!", {"8-bit name"}, "\xC9\x80.\xFF!        8-bit name\r\n"},
      {"EMPTY   .TXT", {""}, "EMPTY.TXT\r\n"},
      {"TWO     .ZIP", {"one", "two", "", " lead"},
       "TWO.ZIP      one\r\n             two\r\n             \r\n              lead\r\n"},
      // One continuation character alone is the one such line the reader keeps whole.
      {"BAR     .ZIP", {"x", "|", "+", " "}, "BAR.ZIP      x\r\n|\r\n+\r\n \r\n"},
      // A line end or a Ctrl-Z inside a text would end the line or the list.
      {"CTL     .ZIP", {"a\rb\nc\x1a" "d\x1b[0m\xC9"}, "CTL.ZIP      a b c d\x1b[0m\xC9\r\n"},
  };
  for (const Case& c : cases) {
    std::string whyNot;
    EXPECT_EQ(listEntryText(fileOf(c.name, c.lines), &whyNot), c.text) << c.name;
    EXPECT_EQ(whyNot, "") << c.name;
  }
}

TEST(ListEntryText, LeavesOutWhatNoEntryLineCanName) {
  // A stored name must equal the padded form the reader would rebuild, length included, so even
  // the two blanks after .C get a name refused.
  for (const char* name : {"", "        ", " LEAD   .ZIP", ";REM    .ZIP", "+PLUS   .ZIP",
                           "DIR\\X   .ZIP", "C:FOO   .ZIP", "\x1a" "EOF   .ZIP", "A\rB    .ZIP",
                           "A       .C  ", "|BAR    .ZIP", "AB.C    .ZIP", "ABC     .Z\nP"}) {
    std::string whyNot;
    EXPECT_EQ(listEntryText(fileOf(name, {"text"}), &whyNot), "") << name;
    EXPECT_NE(whyNot, "") << name;
  }
}

// The list reader takes a line with a NUL in its name columns for no file, and a TAB
// there for blanks up to the next column of eight: a name that holds either would come
// back as no file or as another.
TEST(ListEntryText, LeavesOutANameWithANulOrATab) {
  using namespace std::string_literals;
  for (const std::string& name : {"\0ABC    .ZIP"s, "AB\0     .ZIP"s, "ABC     .Z\0P"s,
                                  "A\tB     .ZIP"s, "\tTAB    .ZIP"s, "ABC     .Z\tP"s,
                                  "LON\0NAME.ZIP"s, "LON\tNAME.ZIP"s}) {
    PublishedFile file;
    file.record.name = std::string_view(name);
    file.lines.emplace_back("text");
    ASSERT_EQ(file.record.name.size(), name.size());
    std::string whyNot;
    EXPECT_EQ(listEntryText(file, &whyNot), "") << name.size();
    EXPECT_NE(whyNot, "");
  }
}

}  // namespace
