/*
 * Checks the case and blanking filters on single texts, then the cleaning of whole descriptions:
 * which switch runs which filter, in what order, and over which slots. The counts passed in are
 * one more than the lines set up, as in the rest of the program.
 */
#include "desc/description_cleaning.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
  std::string in;
  std::string out;
};

TEST(CapitalizeWords, LowersAndCapitalisesWordStarts) {
  // In FILE_ID.DIZ the underscore starts a word and the full stop does not, hence "File_Id.diz".
  const TextCase cases[] = {
      {"DON'T PANIC", "Don't Panic"},
      {"V2.0 BETA", "V2.0 Beta"},
      {"FILE_ID.DIZ", "File_Id.diz"},
      {"(C)1996 ACME", "(C)1996 Acme"},
      {"", ""},
      {"x", "X"},
      {"already Fine", "Already Fine"},
      {"a-b/c,d", "A-B/C,D"},
      {"3D GAME", "3d Game"},                       // a digit does not start a word
      {"\xB3WALL\xFA" "DOTS", "\xB3Wall\xFA" "Dots"},  // 8-bit bytes separate, never change
      {"`0C|BN`07", "`0c|Bn`07"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(capitalizeWords(c.in).str(), c.out) << c.in;
}

TEST(BlankNonAscii, BlanksControlAndEightBitBytesAndKeepsTheLength) {
  // Literals are split after \xFA because a following c would be read as another hex digit. The
  // third text gives its length, 5, since it begins with a zero byte that would otherwise end it.
  const TextCase cases[] = {
      {"plain text ~!", "plain text ~!"},
      {"a\tb\xFA" "c", "a b c"},
      {std::string("\x00\x1F\x7F\x80\xFF", 5), "     "},
      {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(blankNonAscii(c.in).str(), c.out) << c.in;
}

// Fills from slot 1; slot 0 stays empty.
DescLines linesOf(std::initializer_list<const char*> texts) {
  DescLines lines = {};
  std::size_t n = 1;
  for (const char* text : texts) lines[n++] = text;
  return lines;
}

TEST(CleanDescription, WithoutSwitchesLeavesTheLinesAlone) {
  DescLines lines = linesOf({"`0BHIGH \xFA ASCII", "|BN second"});
  DescLines before = lines;
  cleanDescriptionLines({}, lines, 3);
  EXPECT_EQ(lines, before);
}

TEST(CleanDescription, StripAloneRemovesEveryCodeAndKeepsLowerCasePipeCodes) {
  // Pipe codes count only in upper case, so "|bn" is ordinary text.
  DescLines lines = linesOf({"`0BBright`07 and |0Fpipe@X0", "|bn stays"});
  cleanDescriptionLines({false, false, true}, lines, 3);
  EXPECT_EQ(lines[1].str(), "Bright and pipe");
  EXPECT_EQ(lines[2].str(), "|bn stays");
}

TEST(CleanDescription, CasePassRunsBeforeTheCodePass) {
  // Lowered by the case pass, `0C and |BN are no codes any more; `07 and @X0 still are.
  DescLines lines = linesOf({"`0CRED |BN`07 @X0GREY"});
  cleanDescriptionLines({false, true, true}, lines, 2);
  // The bar is a separator and the digit is not: "|BN" becomes "|Bn" while "`0C" becomes "`0c".
  EXPECT_EQ(lines[1].str(), "`0cred |Bn grey");
}

TEST(CleanDescription, AllThreeInOrderOverEveryLineAndEmptyLinesStayEmpty) {
  DescLines lines = linesOf({"\xC9\xCD TOOL\tKIT `05", "", "SECOND LINE"});
  cleanDescriptionLines({true, true, true}, lines, 4);
  // Two blanked line-drawing bytes and the blank after them give the three in front; the one at
  // the end stood before the removed code.
  EXPECT_EQ(lines[1].str(), "   Tool Kit ");
  EXPECT_EQ(lines[2].str(), "");
  EXPECT_EQ(lines[3].str(), "Second Line");
}

TEST(CleanDescription, VisitsSlotFiftyAndNoFurtherWhenTheCountIsFiftyOne) {
  DescLines lines = {};
  lines[50] = "LAST";
  // The count reaches one past the last slot, so this fails if the pass trusts it unchecked.
  cleanDescriptionLines({false, true, false}, lines, 51);
  EXPECT_EQ(lines[50].str(), "Last");
}

}  // namespace
