/*
 * Checks the text, number and path helpers by comparing the result of each call with a fixed
 * expected value. Single calls with a special point get plain tests, while number reading,
 * padding, path splitting and code stripping run from tables in which one row is one case. The
 * helpers hold no state, so rows and tests can be added or reordered freely. Many rows sit right
 * at a limit: the 255 characters of a Text, the 8 and 4 of a name and extension, the 32-bit range.
 */
#include "support/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// The cast gives the same char value that padText builds for its dotted fill, also where char is
// signed and 250 turns negative.
const char kDot = static_cast<char>(250);

TEST(RepeatText, JoinsCopiesAndCutsAt255) {
  // 127 whole copies make 254 characters; the 128th is cut after its first letter, hence the final
  // 'a'.
  Text full = repeatText("ab", 200);
  EXPECT_EQ(full.size(), 255u);
  EXPECT_EQ(full.back(), 'a');
  EXPECT_EQ(full.view().substr(0, 6), "ababab");
  EXPECT_EQ(repeatText("xy", 3), "xyxyxy");
  // The loop ends once the result is full, after 255 rounds, so its 16-bit counter does not have
  // to count past 32767.
  EXPECT_EQ(repeatText("-", std::numeric_limits<std::int16_t>::max()).size(), 255u);
}

TEST(RepeatText, CountOfZeroOrLessGivesEmptyText) {
  EXPECT_TRUE(repeatText("ab", 0).empty());
  EXPECT_TRUE(repeatText("ab", -3).empty());
  // An empty text never fills the result, so here the count alone ends the loop.
  EXPECT_TRUE(repeatText("", 50).empty());
}

TEST(IntToText, PlainDecimalWithSign) {
  EXPECT_EQ(intToText(0), "0");
  EXPECT_EQ(intToText(7), "7");
  EXPECT_EQ(intToText(-42), "-42");
  EXPECT_EQ(intToText(1996), "1996");
  EXPECT_EQ(intToText(std::numeric_limits<std::int32_t>::max()), "2147483647");
  // The lowest value has no positive counterpart in 32 bits, so it passes only because the
  // magnitude is taken in 64. Its 11 characters fill the returned string exactly.
  EXPECT_EQ(intToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

struct NumberCase {
  const char* text;
  std::int32_t value;
};

class TextToInt : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextToInt, ReadsTheNumberOrItsLeadingPart) {
  EXPECT_EQ(textToInt(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// A failed first reading gives the position to cut at: "12abc" fails at 3, and the two characters
// before it are read again as 12. For "$G" the part left is "$", which has no digits, so the
// result is 0. "$FFFFFFFF" is read as 4294967295 and clamped, not wrapped to -1. The 29 nines pass
// the magnitude cap, after which further digits are counted but no longer added.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToInt,
    ::testing::Values(
        NumberCase{"12abc", 12}, NumberCase{"abc", 0}, NumberCase{"-", 0}, NumberCase{"", 0},
        NumberCase{"  7", 7}, NumberCase{"+15", 15}, NumberCase{"-15", -15},
        NumberCase{"12 ", 12}, NumberCase{"1 2", 1}, NumberCase{"  ", 0},
        NumberCase{"$1A", 26}, NumberCase{"$ff", 255}, NumberCase{"-$10", -16},
        NumberCase{"$", 0}, NumberCase{"$1G", 1}, NumberCase{"$G", 0}, NumberCase{"1$", 1},
        NumberCase{"+-3", 0}, NumberCase{"007", 7}, NumberCase{"0002", 2},
        NumberCase{"2147483647", 2147483647}, NumberCase{"-2147483648", -2147483647 - 1},
        // Out of the 32-bit range: clamped to the nearest bound.
        NumberCase{"2147483648", 2147483647}, NumberCase{"-2147483649", -2147483647 - 1},
        NumberCase{"99999999999999999999999999999", 2147483647},
        NumberCase{"$FFFFFFFF", 2147483647}, NumberCase{"-$FFFFFFFFFF", -2147483647 - 1},
        NumberCase{"99999999999x", 2147483647}));

TEST(ReadWholeNumber, AcceptsOnlyATextThatIsEntirelyANumber) {
  std::int32_t value = 99;
  EXPECT_TRUE(readWholeNumber("  -5", &value));
  EXPECT_EQ(value, -5);
  EXPECT_TRUE(readWholeNumber("005", &value));
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(readWholeNumber("$7f", &value));
  EXPECT_EQ(value, 127);
  // Set to a number that none of the texts below contains, so the check after the loop shows that
  // a failed reading leaves the target alone.
  value = 99;
  // Blanks are skipped only before the sign, so " + 1" and "1 " fail. "5ED" fails because letters
  // are digits only after '$'.
  for (const char* bad : {"12abc", "5ED", "", "-", " + 1", "1 ", "$"}) {
    EXPECT_FALSE(readWholeNumber(bad, &value)) << bad;
  }
  EXPECT_EQ(value, 99);
}

TEST(YesNoText, OnlyZeroAndOneHaveTexts) {
  EXPECT_EQ(yesNoText(1), "Yes");
  EXPECT_EQ(yesNoText(0), "No");
  EXPECT_TRUE(yesNoText(2).empty());
  EXPECT_TRUE(yesNoText(255).empty());
}

TEST(UpperCaseText, ChangesOnlyAsciiLetters) {
  // The backquote and '{' are the neighbours of 'a' and 'z' in ASCII, so a range one too wide on
  // either side would change them.
  std::string input = "abz AZ 09 {`}";
  input += static_cast<char>(0x84);  // a-umlaut in code page 437 stays
  std::string expected = "ABZ AZ 09 {`}";
  expected += static_cast<char>(0x84);
  EXPECT_EQ(upperCaseText(input), expected);
}

struct PadCase {
  std::string text;
  std::uint8_t width;
  char side;
  std::uint8_t dotted;
  std::string expected;
};

class PadText : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadText, FitsTheTextToTheColumn) {
  const PadCase& c = GetParam();
  EXPECT_EQ(padText(c.text, c.width, c.side, c.dotted), c.expected);
}

// Width 0 returns the text before any length check, so "Seventy" stays whole there but is cut to
// "Seven" at width 5, whatever the side. The side letter counts in either case, and 'N' leaves a
// short text short. A dotted value of 2 still fills with blanks, as 1 alone selects the dots.
INSTANTIATE_TEST_SUITE_P(
    Cases, PadText,
    ::testing::Values(PadCase{"No", 3, 'R', 0, "No "}, PadCase{"42", 5, 'L', 1, {kDot, kDot, kDot, '4', '2'}},
                      PadCase{"Seventy", 5, 'L', 0, "Seven"}, PadCase{"Seventy", 5, 'R', 1, "Seven"},
                      PadCase{"Seventy", 0, 'L', 0, "Seventy"}, PadCase{"", 0, 'R', 0, ""},
                      PadCase{"ab", 4, 'l', 0, "  ab"}, PadCase{"ab", 4, 'r', 0, "ab  "},
                      PadCase{"ab", 4, 'N', 0, "ab"}, PadCase{"ab", 4, 'n', 1, "ab"},
                      PadCase{"ab", 2, 'L', 0, "ab"}, PadCase{"ab", 4, 'R', 2, "ab  "},
                      PadCase{"", 3, 'R', 1, {kDot, kDot, kDot}}));

TEST(PadText, FillsAWideColumnUpTo255) {
  EXPECT_EQ(padText("x", 255, 'R', 0).size(), 255u);
  // Width 0 asks for no cut; the 300 characters shrink to 255 because a Text holds no more.
  EXPECT_EQ(padText(std::string(300, 'x'), 0, 'R', 0).size(), 255u);
}

struct PathCase {
  const char* path;
  const char* name;
  const char* ext;
};

class PathParts : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathParts, SplitsTheLastComponent) {
  EXPECT_EQ(fileNameOf(GetParam().path), GetParam().name) << GetParam().path;
  EXPECT_EQ(fileExtOf(GetParam().path), GetParam().ext) << GetParam().path;
}

// The split is at the first dot of the last component, and each part is then cut to its size:
// "ARC.TAR.GZ" gives "ARC" and ".TAR.GZ", kept as ".TAR". ".PROFILE" has an empty name and the
// extension ".PRO". A dot in a directory, as in "C:\DIR.EXT\NAME", is not looked at.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathParts,
    ::testing::Values(PathCase{"C:\\FILES\\ABCDEFGHIJKL.ZIP", "ABCDEFGH.ZIP", ".ZIP"},
                      PathCase{"ARC.TAR.GZ", "ARC.TAR", ".TAR"},
                      PathCase{"D:\\UTIL\\README", "README", ""},
                      PathCase{"C:FOO.TXT", "FOO.TXT", ".TXT"},
                      PathCase{"/srv/bbs/files/util.lzh", "util.lzh", ".lzh"},
                      PathCase{"C:\\DIR.EXT\\NAME", "NAME", ""},
                      PathCase{"C:\\FILES\\", "", ""}, PathCase{"", "", ""},
                      PathCase{".PROFILE", ".PRO", ".PRO"},
                      PathCase{"A/B\\C:D.E", "D.E", ".E"}));

struct NameColumnsCase {
  const char* columns;  // the first 12 characters of an entry line
  const char* name;
};

class DosNameParts : public ::testing::TestWithParam<NameColumnsCase> {};

TEST_P(DosNameParts, OnlyBackslashAndColonEndADirectoryPart) {
  EXPECT_EQ(dosFileNameOf(GetParam().columns), GetParam().name) << GetParam().columns;
}

// A plain TEST can share the fixture's name because the table's cases run under the suite name
// "Cases/DosNameParts". In "A.B/C" the slash is kept as part of the extension, whereas fileExtOf
// would see the component "C" and return nothing.
TEST(DosNameParts, TheExtensionRunsOverASlash) {
  EXPECT_EQ(dosFileExtOf("A.B/C"), ".B/C");
  EXPECT_EQ(dosFileExtOf("X/Y.ZIP"), ".ZIP");
  EXPECT_EQ(dosFileExtOf("C:\\D.E\\F"), "");
}

// Without a dot the first 8 characters are the name, blanks included, so "README  12/1" keeps two
// blanks and "AB 12/15/201" keeps part of the date. "../X.ZIP" starts with its dot, so its name is
// empty and the extension is the first 4 characters, "../X".
INSTANTIATE_TEST_SUITE_P(
    Cases, DosNameParts,
    ::testing::Values(NameColumnsCase{"bfc.zip  12/", "bfc.zip"},
                      NameColumnsCase{"BFC.ZIP 12/1", "BFC.ZIP"},
                      NameColumnsCase{"README  12/1", "README  "},
                      NameColumnsCase{"AB 12/15/201", "AB 12/15"},
                      NameColumnsCase{"../X.ZIP", "../X"},
                      NameColumnsCase{"C:\\DIR\\A.ZIP", "A.ZIP"},
                      NameColumnsCase{"A/B\\C:D.E", "D.E"},
                      NameColumnsCase{"SUBDIR\\", ""}, NameColumnsCase{"D:", ""},
                      NameColumnsCase{"", ""}));

TEST(PathParts, PathIsCutTo79CharactersFirst) {
  // The separator at position 80 lies beyond the cut, so the component is the tail of
  // the first 79 characters.
  std::string path = std::string(70, 'D') + "\\NAME.ZIP" + "\\OTHER.TXT";
  ASSERT_EQ(path.substr(0, 79), std::string(70, 'D') + "\\NAME.ZIP");
  EXPECT_EQ(fileNameOf(path), "NAME.ZIP");
  // 75 letters, the backslash, "A", the dot and "B" make 79 characters, so "CD" is lost before the
  // split.
  std::string cutInExt = std::string(75, 'D') + "\\A.BCD";
  EXPECT_EQ(fileExtOf(cutInExt), ".B");
}

TEST(TwoDigits, PadsOneDigitOnly) {
  EXPECT_EQ(twoDigits(0), "00");
  EXPECT_EQ(twoDigits(7), "07");
  EXPECT_EQ(twoDigits(59), "59");
  EXPECT_EQ(twoDigits(1996), "1996");
  EXPECT_EQ(twoDigits(65535), "65535");
}

struct StripCase {
  const char* text;
  const char* expected;
};

class StripColourCodes : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripColourCodes, RemovesCodesFoundInTheOriginalText) {
  EXPECT_EQ(stripColourCodes(GetParam().text), GetParam().expected) << GetParam().text;
}

// The scan walks the original text while the erasing happens in a copy. In "|1|222" the code found
// is "|22", and taking it out leaves "|12", which the scan does not visit. A code needs its lead
// and two characters from '0'-'9', 'A'-'Z' or '&', so "|1a" and "end|1" stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripColourCodes,
    ::testing::Values(
        StripCase{"|12Red `0FBright @XYname", "Red Bright name"},
        StripCase{"|ab stays", "|ab stays"}, StripCase{"end|1", "end|1"},
        StripCase{"|1", "|1"}, StripCase{"|07one|07two", "onetwo"},
        StripCase{"@@12", "@"}, StripCase{"@X0F", "F"}, StripCase{"~&&amp", "amp"},
        StripCase{"`A1", ""},
        // Removing a code does not let its neighbours form a new one.
        StripCase{"|1|222", "|12"},
        // The first occurrence in the working copy goes, even one that the removal of
        // an earlier code formed: the "|12" left by "|1|222" goes, the later code stays.
        StripCase{"|1|222 |12", " |12"}, StripCase{"|1a", "|1a"}, StripCase{"", ""}));

TEST(Separators, SlashCountsLikeBackslash) {
  EXPECT_TRUE(isPathSeparator('\\'));
  EXPECT_TRUE(isPathSeparator('/'));
  // A colon ends a directory part for fileNameOf, yet it is no separator here.
  EXPECT_FALSE(isPathSeparator(':'));
  EXPECT_TRUE(endsWithSeparator("C:\\BBS\\"));
  EXPECT_TRUE(endsWithSeparator("/tmp/"));
  EXPECT_FALSE(endsWithSeparator("/tmp"));
  EXPECT_FALSE(endsWithSeparator(""));
}

TEST(Separators, AppendsSlashOnlyToAPurelySlashedText) {
  EXPECT_EQ(separatorFor("/srv/bbs"), '/');
  EXPECT_EQ(separatorFor("C:\\BBS"), '\\');
  // One backslash outweighs any slashes, and a text with neither also gets a backslash.
  EXPECT_EQ(separatorFor("C:\\BBS/x"), '\\');
  EXPECT_EQ(separatorFor("TEMP"), '\\');
  EXPECT_EQ(separatorFor(""), '\\');
}

}  // namespace
