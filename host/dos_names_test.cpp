/*
 * Runs tables of cases through wildcard matching and name padding, and checks the volume label
 * form directly. Each table row becomes a test of its own through a parameterised suite, so one
 * failing row does not hide the others.
 */
#include "host/dos_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class DosWildcard : public testing::TestWithParam<WildcardCase> {};

TEST_P(DosWildcard, MatchesAsOnEightDotThreeNames) {
  // The row's texts are printed on failure, since the generated test names carry just an index.
  EXPECT_EQ(matchesDosWildcard(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " vs " << GetParam().name;
}

// With F?O.*, FAO matches because '*' accepts an empty extension, while FO.TXT fails: '?' takes
// the O, and the pattern's own O then lies past the end of FO. ARCHIVE.TAR.GZ is split into
// ARCHIVE.TAR and GZ.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosWildcard,
    testing::Values(WildcardCase{"*.ZIP", "FOO.ZIP", true}, WildcardCase{"*.ZIP", "foo.zip", true},
                    WildcardCase{"*.ZIP", "FOO.ZIPX", false}, WildcardCase{"*.ZIP", "FOO", false},
                    WildcardCase{"*.ZIP", "FOO.ARJ", false}, WildcardCase{"F?O.*", "FOO.TXT", true},
                    WildcardCase{"F?O.*", "FAO", true}, WildcardCase{"F?O.*", "FO.TXT", false},
                    WildcardCase{"F?O.*", "FOOD.TXT", false}, WildcardCase{"*.*", "README", true},
                    WildcardCase{"*.*", "A.B", true}, WildcardCase{"*.*", "ARCHIVE.TAR.GZ", true},
                    // without a dot the extension must be empty, as DOS pads it with blanks
                    WildcardCase{"*", "README", true}, WildcardCase{"*", "A.TXT", false},
                    WildcardCase{"*.", "README", true}, WildcardCase{"*.", "A.TXT", false},
                    // '?' also matches the padding after a shorter name
                    WildcardCase{"FILES.BB?", "FILES.BB1", true},
                    WildcardCase{"FILES.BB?", "FILES.BB", true},
                    WildcardCase{"FILES.BB?", "FILES.BBS1", false},
                    WildcardCase{"AB??.*", "AB.C", true}, WildcardCase{"?.TXT", "AB.TXT", false},
                    // characters after '*' in a part are ignored
                    WildcardCase{"FOO*BAR.T*X", "FOOXYZ.TXT", true},
                    WildcardCase{"FILES.BBS", "files.bbs", true},
                    WildcardCase{"FILES.BBS", "FILES.BBSX", false}));

struct PadCase {
  // Empty text rather than a null pointer, from which neither std::string nor std::string_view may
  // be built.
  const char* input = "";
  const char* padded = "";
};

class PadFileName : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadFileName, GivesPadded83Form) {
  EXPECT_EQ(paddedFileName(GetParam().input), GetParam().padded);
  // The in-place form must agree, also for empty text, where it returns before calling
  // paddedFileName.
  std::string text(GetParam().input);
  padFileName(text);
  EXPECT_EQ(text, GetParam().padded);
}

// Inputs already padded must come back the same. ZIP.ZIP is cut at index 3 because the extension
// is searched for with its dot, and .HID is cut at 0, which leaves eight blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PadFileName,
    ::testing::Values(PadCase{"FOO.ZIP", "FOO     .ZIP"}, PadCase{"README", "README  "},
                      PadCase{"README  ", "README  "}, PadCase{"ABCDEFGH.ZIP", "ABCDEFGH.ZIP"},
                      PadCase{"A.B", "A       .B"}, PadCase{"LONGERNAMEXY", "LONGERNAMEXY"},
                      PadCase{"ABCDEFGHI", "ABCDEFGHI"}, PadCase{"", ""},
                      PadCase{"FOO     .ZIP", "FOO     .ZIP"}, PadCase{"ZIP.ZIP", "ZIP     .ZIP"},
                      PadCase{".HID", "        .HID"}, PadCase{"A.B.C", "A       .B.C"},
                      PadCase{"AB 12/15", "AB 12/15"}, PadCase{"A.B/C", "A       .B/C"},
                      PadCase{"X/Y.ZIP", "X/Y     .ZIP"},
                      // longer names keep their first 12 characters, an extension its first 4
                      PadCase{"ABCDEFGHIJKLM.ZIP", "ABCDEFGHIJKL"},
                      PadCase{"A.LONGER", "A       .LON"}));

// Eight characters is the boundary: EIGHTCHR gets no dot, and NINECHARS has its one extra
// character put behind it.
TEST(VolumeLabelForm, PutsADotAfterTheEighthCharacterOfALongerLabel) {
  EXPECT_EQ(dosLabelForm("GAMESDISK01"), "GAMESDIS.K01");
  EXPECT_EQ(dosLabelForm("EIGHTCHR"), "EIGHTCHR");
  EXPECT_EQ(dosLabelForm("NINECHARS"), "NINECHAR.S");
  EXPECT_EQ(dosLabelForm(""), "");
}

}  // namespace
