/*
 * Breaks text into console lines by columns rather than bytes. ConsoleText gathers a string and,
 * beside it, the offsets of the blanks where a line may end, and appendLines walks both forward
 * together. appendPathLines instead cuts the record's raw bytes and converts each piece
 * afterwards. Both keep at least one column of room, so an indent or label wider than the line
 * cannot stall their loops.
 */
#include "view/console_lines.h"

#include <algorithm>

namespace {

// UTF-8 continuation bytes have the top bits 10: in C3 A9 only A9 matches, so the pair counts as
// one column. Without UTF-8 every byte starts a character.
bool continuesCharacter(char byte, TextForm form) {
  return form.utf8 && (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The end of the longest stretch of text from `from` that takes no more than `room`
// columns, at a character's boundary.
std::size_t fittingEnd(std::string_view text, std::size_t from, std::size_t room, TextForm form) {
  std::size_t columns = 0;
  std::size_t at = from;
  while (at < text.size()) {
    if (!continuesCharacter(text[at], form)) {
      // Stops only where a new character would begin, so the last one that fits keeps its
      // continuation bytes.
      if (columns == room) break;
      ++columns;
    }
    ++at;
  }
  return at;
}

void appendLine(std::string& out, std::string_view lead, std::string_view text) {
  out.append(lead).append(text) += '\n';
}

}  // namespace

std::size_t shownColumns(std::string_view shownText, TextForm form) {
  return static_cast<std::size_t>(std::count_if(
      shownText.begin(), shownText.end(), [form](char c) { return !continuesCharacter(c, form); }));
}

ConsoleText& ConsoleText::words(std::string_view text) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    // Taken before the append, so text_.size() is the offset where this piece will start. Offsets
    // stay ascending, which appendLines relies on.
    if (text[k] == ' ') breaks_.push_back(text_.size() + k);
  }
  text_ += text;
  return *this;
}

ConsoleText& ConsoleText::kept(std::string_view shownText) {
  text_ += shownText;
  return *this;
}

void ConsoleText::appendLines(std::string& out, std::size_t indent, TextForm form) const {
  const std::string lead(indent, ' ');
  const std::size_t room = kLineColumns > indent ? kLineColumns - indent : 1;
  const std::string_view text = text_;
  std::size_t start = 0;
  auto nextBreak = breaks_.begin();
  do {
    std::size_t end = fittingEnd(text, start, room, form);
    if (end == text.size()) {
      appendLine(out, lead, text.substr(start));
      return;
    }
    // The last blank of the viewer's words at which the line can end: the blank itself
    // may stand in the column past the room.
    while (nextBreak != breaks_.end() && *nextBreak < start) ++nextBreak;
    auto lastBreak = breaks_.end();
    for (auto it = nextBreak; it != breaks_.end() && *it <= end; ++it) {
      // With room 10, "alpha beta gamma" fits up to offset 10, the second blank, so the line is
      // "alpha beta" and the next starts at 11. A blank at the start itself is passed over, as it
      // would give an empty line.
      if (*it > start) lastBreak = it;
    }
    std::size_t resume = end;
    if (lastBreak != breaks_.end()) {
      end = *lastBreak;
      resume = end + 1;
    }
    appendLine(out, lead, text.substr(start, end - start));
    start = resume;
  } while (start < text.size());
}

void appendPathLines(std::string& out, std::string_view lead, std::string_view recordPath,
                     TextForm form) {
  const std::size_t room = kLineColumns > lead.size() ? kLineColumns - lead.size() : 1;
  const std::string blanks(lead.size(), ' ');
  std::string_view rest = recordPath;
  if (rest.empty()) {
    // Without a path the label's trailing blanks go; an all-blank label gives npos + 1 = 0 and so
    // an empty line.
    appendLine(out, lead.substr(0, lead.find_last_not_of(' ') + 1), "");
    return;
  }
  bool first = true;
  do {
    std::size_t length = rest.size();
    if (length > room) {
      // After the last separator that fits, when the name after it fits on a line.
      length = room;
      std::size_t separator = rest.substr(0, room).find_last_of("\\/");
      if (separator != std::string_view::npos) {
        std::size_t next = rest.find_first_of("\\/", separator + 1);
        std::size_t nameEnd = next == std::string_view::npos ? rest.size() : next + 1;
        // With room 10, C:\FILES\GAME.ZIP breaks after offset 8, as the 8-byte name fits the next
        // line. A longer name is cut at the full width instead.
        if (nameEnd - (separator + 1) <= room) length = separator + 1;
      }
    }
    appendLine(out, first ? lead : std::string_view(blanks), shown(rest.substr(0, length), form));
    rest.remove_prefix(length);
    first = false;
  } while (!rest.empty());
}
