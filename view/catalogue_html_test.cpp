#include "view/catalogue_html.h"

#include <gtest/gtest.h>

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

}  // namespace
