#include "view/text_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace text_words;

// Every byte value at every place of a word of letters, and twice in one word: each test
// finds the kind of byte it names exactly, and the bytes before its first flag are of
// another kind.
TEST(TextWords, EachTestFindsItsBytesAndFlagsNothingBeforeTheFirst) {
  struct WordTest {
    const char* name;
    std::uint64_t (*flags)(std::uint64_t);
    bool (*holds)(std::uint8_t);
  };
  const WordTest tests[] = {
      {"zero", [](std::uint64_t w) { return anyZero(w); }, [](std::uint8_t b) { return b == 0; }},
      {"equal 0x7F", [](std::uint64_t w) { return anyEqual(w, 0x7F); },
       [](std::uint8_t b) { return b == 0x7F; }},
      {"below 0x20", [](std::uint64_t w) { return anyBelow(w, 0x20); },
       [](std::uint8_t b) { return b < 0x20; }},
      {"above 0x7E", [](std::uint64_t w) { return anyAbove(w, 0x7E); },
       [](std::uint8_t b) { return b > 0x7E; }},
      {"unprintable", [](std::uint64_t w) { return anyUnprintable(w); },
       [](std::uint8_t b) { return b < 0x20 || b > 0x7E; }},
  };
  for (const WordTest& test : tests) {
    for (int first = 0; first < 256; ++first) {
      for (int second : {first, 0x00, 0x1F, 0x7F, 0xFF}) {
        for (std::size_t at = 0; at < kWordBytes; ++at) {
          std::string text(kWordBytes, 'a');
          text[at] = static_cast<char>(first);
          text[kWordBytes - 1 - at] = static_cast<char>(second);
          std::size_t firstHeld = kWordBytes;
          for (std::size_t k = 0; k < kWordBytes && firstHeld == kWordBytes; ++k) {
            if (test.holds(static_cast<std::uint8_t>(text[k]))) firstHeld = k;
          }
          const std::uint64_t flags = test.flags(load(text.data()));
          ASSERT_EQ(flags != 0, firstHeld != kWordBytes) << test.name << " " << first << " " << at;
          if (flags != 0) {
            ASSERT_EQ(bytesBeforeFlag(flags), firstHeld) << test.name << " " << first << " " << at;
          }
        }
      }
    }
  }
}

// The last bytes of a text come first in the word, the rest of it letters.
TEST(TextWords, TheLastBytesOfATextComeFirstInTheirWord) {
  const std::string text = "0123456789AB";
  for (std::size_t n = 1; n < kWordBytes; ++n) {
    const std::uint64_t word = loadLast(text.data() + text.size(), n);
    char bytes[kWordBytes];
    std::memcpy(bytes, &word, sizeof word);
    EXPECT_EQ(std::string(bytes, kWordBytes), text.substr(text.size() - n) + std::string(8 - n, 'a'));
  }
}

}  // namespace
