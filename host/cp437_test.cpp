/*
 * Runs all 256 byte values through the code page functions and checks them against each other: the
 * UTF-8 form is decoded back and compared with the character table, and the screen glyphs are
 * compared with the rule for terminals and plain output. The table itself is held to a few known
 * characters and to having no duplicates and no controls, since the round trip alone would not
 * notice a wrong entry.
 */
#include "host/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Every byte's UTF-8 form read back gives its character, in the shortest form there is.
TEST(Cp437, EveryByteGoesOutAsItsCharacterInUtf8) {
  for (int byte = 0; byte < 256; ++byte) {
    // Starts with a character in it to show that the call appends: one that replaced the text
    // would leave the form a byte short.
    std::string out = "x";
    appendCp437Utf8(out, static_cast<std::uint8_t>(byte));
    ASSERT_FALSE(out.size() < 2) << byte;
    std::string form = out.substr(1);
    char32_t want = cp437ToUnicode(static_cast<std::uint8_t>(byte));
    // One byte reaches to 0x7F, two to 0x7FF; three are enough for the rest, as the code page has
    // no character above U+FFFF.
    std::size_t size = want < 0x80 ? 1 : want < 0x800 ? 2 : 3;
    ASSERT_EQ(form.size(), size) << byte;
    auto unit = [&form](std::size_t i) {
      return static_cast<char32_t>(static_cast<unsigned char>(form[i]));
    };
    char32_t got = 0;
    if (size == 1) got = unit(0);
    // For byte 0xFA the form is C2 B7: 0x02 shifted by 6 is 0x80, and with 0x37 that gives U+00B7.
    if (size == 2) got = ((unit(0) & 0x1F) << 6) | (unit(1) & 0x3F);
    if (size == 3) got = ((unit(0) & 0x0F) << 12) | ((unit(1) & 0x3F) << 6) | (unit(2) & 0x3F);
    EXPECT_EQ(got, want) << byte;
    // Each byte after the first must have the form 10xxxxxx.
    for (std::size_t i = 1; i < size; ++i) EXPECT_EQ(unit(i) & 0xC0, 0x80u) << byte;
    EXPECT_EQ(cp437ToUtf8(std::string(1, static_cast<char>(byte))), form) << byte;
  }
  EXPECT_EQ(cp437ToUtf8("A\xFA\xB3"), "A\xC2\xB7\xE2\x94\x82");
}

// Without UTF-8 a byte goes out as itself unless a terminal could take it as a control.
TEST(Cp437, ScreenGlyphsWithoutUtf8KeepNoControlByte) {
  for (int value = 0; value < 256; ++value) {
    auto byte = static_cast<std::uint8_t>(value);
    for (bool terminal : {false, true}) {
      std::string want(1, static_cast<char>(byte));
      // The order counts: byte 0 is below 0x20 as well and first gets '?', which the next line
      // turns into a blank.
      if (byte < 0x20 || byte == 0x7F) want = "?";
      if (byte == 0) want = " ";
      if (terminal && byte >= 0x80 && byte < 0xA0) want = "?";
      std::string out;
      appendScreenGlyph(out, byte, false, terminal);
      EXPECT_EQ(out, want) << value << ' ' << terminal;
      EXPECT_EQ(screenGlyphBytes(byte, false, terminal), want) << value << ' ' << terminal;
      std::string utf8;
      appendScreenGlyph(utf8, byte, true, terminal);
      // The expected text does not depend on the terminal flag, which changes nothing under UTF-8.
      EXPECT_EQ(utf8, cp437ToUtf8(std::string(1, static_cast<char>(byte)))) << value;
    }
  }
}

TEST(Cp437, MapsEveryByteToADistinctCharacter) {
  EXPECT_EQ(cp437ToUnicode(0x41), U'A');
  EXPECT_EQ(cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437ToUnicode(0x9E), U'\u20A7');
  EXPECT_EQ(cp437ToUnicode(0xB0), U'\u2591');
  EXPECT_EQ(cp437ToUnicode(0xE1), U'\u00DF');
  EXPECT_EQ(cp437ToUnicode(0xFA), U'\u00B7');
  EXPECT_EQ(cp437ToUnicode(0xFF), U'\u00A0');
  EXPECT_EQ(cp437ToUnicode(0x00), U' ');
  for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(b)), static_cast<char32_t>(b));
  std::set<char32_t> seen;
  // Begins at 1 because byte 0 shows as a blank, the character byte 0x20 already has, and would
  // count as a duplicate.
  for (int b = 1; b < 256; ++b) {
    char32_t c = cp437ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(seen.insert(c).second) << "byte " << b;
    EXPECT_TRUE(c >= 0x20 && (c < 0x7F || c > 0x9F)) << "byte " << b << " maps to a control";
  }
}

TEST(Cp437, Utf8EncodesOneTwoAndThreeByteForms) {
  // 'A' takes one byte, 0x82 (e acute) two, and 0xC4 (a line) and 0x01 (a face) three each.
  EXPECT_EQ(cp437ToUtf8("A\x82\xC4\x01"), "A\xC3\xA9\xE2\x94\x80\xE2\x98\xBA");
  EXPECT_EQ(cp437ToUtf8(""), "");
}

}  // namespace
