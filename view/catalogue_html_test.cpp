#include "view/catalogue_html.h"

#include <gtest/gtest.h>

#include "host/cp437.h"

namespace {

TEST(HtmlText, EscapesMarkupAndConvertsTheCodePage) {
  struct Case {
    std::string record;
    std::string html;
  };
  for (const Case& c : {Case{"plain text", "plain text"},
                        Case{"<script>", "&lt;script&gt;"},
                        Case{"\"><img src=x onerror='y'>", "&quot;&gt;&lt;img src=x onerror=&#39;y&#39;&gt;"},
                        Case{"&amp;", "&amp;amp;"},
                        Case{"\xC9\xCD\xBB caf\x82", "\u2554\u2550\u2557 caf\u00e9"},
                        Case{std::string("\x1b[1m\x00\x7f", 6), "\u2190[1m \u2302"},
                        Case{"|0B`0C", "|0B`0C"}}) {
    std::string out;
    appendHtmlText(out, c.record);
    EXPECT_EQ(out, c.html) << c.record;
  }
}

// Every byte value at every place of texts shorter and longer than the words they are
// looked at in, and in the last bytes, beside a second special byte: the same as each
// byte alone.
TEST(HtmlText, EveryByteAnywhereAsItIsAlone) {
  auto alone = [](std::uint8_t byte) {
    std::string out;
    appendHtmlText(out, std::string(1, static_cast<char>(byte)));
    return out;
  };
  EXPECT_EQ(alone('a'), "a");
  EXPECT_EQ(alone(0xC9), "\u2554");
  for (std::size_t size : {1u, 7u, 8u, 9u, 16u, 21u, 45u}) {
    for (std::size_t at = 0; at < size; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(size, 'x');
        text[at] = static_cast<char>(byte);
        text[size - 1 - at] = at % 2 == 0 ? '&' : text[size - 1 - at];
        std::string expected;
        for (char c : text) expected += alone(static_cast<std::uint8_t>(c));
        std::string out;
        appendHtmlText(out, text);
        ASSERT_EQ(out, expected) << size << " " << at << " " << byte;
      }
    }
  }
}

}  // namespace
