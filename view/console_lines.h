// The viewer's lines on an 80-column console. A line holds at most kLineColumns columns:
// one that fills the 80th column makes a Windows console wrap there, and its line feed
// then leaves an empty row. Texts are counted as they are shown: one column per byte of a
// record's text in every form (a code page 437 character as UTF-8 is one column too).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "view/shown_text.h"

inline constexpr std::size_t kLineColumns = 79;

// The columns a shown text takes: its characters under UTF-8, its bytes otherwise.
std::size_t shownColumns(std::string_view shownText, TextForm form);

// A text put together from the viewer's own words, which a line may end at any of their
// blanks, and texts taken from records in their shown form, which no line end cuts (a
// stored name keeps its padding blanks).
class ConsoleText {
 public:
  ConsoleText& words(std::string_view text);
  ConsoleText& kept(std::string_view shownText);

  const std::string& text() const { return text_; }
  // The text as lines of at most kLineColumns, each led by `indent` blanks and ended by a
  // line feed. A stretch longer than a line with no blank to end it at is cut where the
  // line is full.
  void appendLines(std::string& out, std::size_t indent, TextForm form) const;

 private:
  std::string text_ = {};
  std::vector<std::size_t> breaks_ = {};  // offsets of the blanks a line may end at
};

// A path from a record after `lead` (a label of the viewer's own, ASCII), as lines of at
// most kLineColumns: the lines after the first are led by blanks as wide as `lead`, and a
// line that cannot hold the rest ends just after its last separator, so that the name
// after it stays whole, unless that name is longer than a line.
void appendPathLines(std::string& out, std::string_view lead, std::string_view recordPath,
                     TextForm form);
