/*
 * Checks wildcard matching and the volume label form against fixed inputs. Each row of the
 * wildcard table runs as a test of its own through the parameterised fixture, while the label test
 * calls its function directly with lengths on both sides of the limit of eight.
 */
#include "host/dos_names.h"

#include <gtest/gtest.h>

namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class DosWildcard : public testing::TestWithParam<WildcardCase> {};

TEST_P(DosWildcard, MatchesAsOnEightDotThreeNames) {
  // A bare true/false mismatch would not tell which row failed, so the message adds the pattern
  // and the name.
  EXPECT_EQ(matchesDosWildcard(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " vs " << GetParam().name;
}

// "F?O.*" refuses "FO.TXT" because '?' takes the O and the pattern's own O then finds no
// character. "*.*" accepts "README" because '*' also matches an empty extension.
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

TEST(VolumeLabelForm, PutsADotAfterTheEighthCharacterOfALongerLabel) {
  EXPECT_EQ(dosLabelForm("GAMESDISK01"), "GAMESDIS.K01");
  // Exactly eight characters get no dot; the ninth is the first to bring one.
  EXPECT_EQ(dosLabelForm("EIGHTCHR"), "EIGHTCHR");
  EXPECT_EQ(dosLabelForm("NINECHARS"), "NINECHAR.S");
  EXPECT_EQ(dosLabelForm(""), "");
}

}  // namespace
