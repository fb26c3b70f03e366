#include "view/shown_text.h"

#include <gtest/gtest.h>

#include "host/cp437.h"

#include <string>
#include <vector>

namespace {

TEST(DosFileName, DropsOnlyThePaddingBlanks) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  for (const Case& c : {Case{"ARJ241  .EXE", "ARJ241.EXE"}, Case{"ABCDEFGH.ZIP", "ABCDEFGH.ZIP"},
                        Case{"README  ", "README"}, Case{"A B     .Z  ", "A B.Z"},
                        Case{"NOEXT   .", "NOEXT"}, Case{"", ""}, Case{" .TXT", ".TXT"}}) {
    EXPECT_EQ(dosFileName(c.stored), c.shown) << c.stored;
  }
}

// Every control byte of a record becomes what the console would send: its glyph under
// UTF-8, '?' otherwise (0 a blank), and on a terminal the 8-bit controls 128-159 too.
TEST(ShownText, NoControlByteLeaves) {
  const std::string text = std::string("a\x1b[2J\x07\n", 7) + std::string(1, '\0') + "\x7f\x9b\xe9";
  struct Case {
    TextForm form;
    std::string shown;
  };
  for (const Case& c :
       {Case{{false, false}, "a?[2J?? ?\x9b\xe9"}, Case{{false, true}, "a?[2J?? ??\xe9"},
        Case{{true, false}, "a\u2190[2J\u2022\u25D9 \u2302\u00A2\u0398"},
        Case{{true, true}, "a\u2190[2J\u2022\u25D9 \u2302\u00A2\u0398"}}) {
    EXPECT_EQ(shown(text, c.form), c.shown) << c.form.utf8 << c.form.terminal;
  }
  EXPECT_EQ(shownPadded("\x07", 3, {}), "?  ");
}

// Texts without control bytes, and one whose only control byte is its last.
TEST(ShownText, TextsWithoutControlBytesAndOneEndingInOne) {
  struct Case {
    std::string text;
    TextForm form;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"plain text", {false, false}, "plain text"},
      {"plain text", {true, true}, "plain text"},
      {"ok \x9b\xe9", {false, false}, "ok \x9b\xe9"},
      {"ok \x9b\xe9", {false, true}, "ok ?\xe9"},
      {"ok \x9b\xe9", {true, false}, "ok \u00A2\u0398"},
      {"\xe9\x7f", {false, false}, "\xe9?"},
      {"ab\x1f", {false, false}, "ab?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(c.text, c.form), c.shown) << c.text << c.form.utf8 << c.form.terminal;
  }
}

// Every byte value at every place of texts shorter and longer than the words they are
// looked at in, and in the last bytes: the same as shown byte by byte.
TEST(ShownText, EveryByteAnywhereAsShownByItself) {
  for (TextForm form : {TextForm{false, false}, TextForm{false, true}, TextForm{true, false}}) {
    for (std::size_t size : {1u, 5u, 8u, 9u, 12u, 17u, 45u}) {
      for (std::size_t at = 0; at < size; ++at) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string text(size, 'x');
          text[at] = static_cast<char>(byte);
          std::string expected;
          for (char c : text) {
            const auto b = static_cast<std::uint8_t>(c);
            if (b >= 0x20 && b < 0x7F) {
              expected += c;
            } else {
              appendScreenGlyph(expected, b, form.utf8, form.terminal);
            }
          }
          ASSERT_EQ(shown(text, form), expected) << form.utf8 << form.terminal << " " << size << " "
                                                 << at << " " << byte;
        }
      }
    }
  }
}

}  // namespace
