#include "view/catalogue_html.h"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "host/cp437.h"
#include "support/text_helpers.h"
#include "view/record_dates.h"
#include "view/replacing_file.h"
#include "view/shown_text.h"
#include "view/text_block.h"
#include "view/text_words.h"

namespace {

constexpr const char* kStyleSheet =
    "body { font-family: sans-serif; margin: 2em; color: #222; background: #fdfdfb; }\n"
    "h1 { font-size: 1.5em; }\n"
    "table { border-collapse: collapse; }\n"
    "th, td { border-bottom: 1px solid #ccc; padding: 0.2em 0.6em; text-align: left;"
    " vertical-align: top; }\n"
    "td.size, th.size { text-align: right; }\n"
    "td.name, td.desc { font-family: monospace; white-space: pre-wrap; }\n"
    "tr.offline td { color: #888; }\n"
    "p.total { font-weight: bold; }\n";

// Printable ASCII that HTML takes as it is.
constexpr std::array<bool, 256> kPlainAscii = [] {
  std::array<bool, 256> plain = {};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = true;
  for (char c : {'&', '<', '>', '"', '\''}) plain[static_cast<std::uint8_t>(c)] = false;
  return plain;
}();

// The most bytes one byte of a record's text becomes: "&quot;".
constexpr std::size_t kHtmlBytesPerByte = 6;

// A byte as HTML: its character reference or UTF-8 form and the number of its bytes, in
// eight bytes that are copied whole.
struct HtmlChar {
  std::array<char, 7> bytes = {};
  std::uint8_t length = 0;
};
static_assert(sizeof(HtmlChar) == 8);

std::array<HtmlChar, 256> htmlChars() {
  std::array<HtmlChar, 256> table;
  for (int byte = 0; byte < 256; ++byte) {
    std::string text;
    switch (byte) {
      case '&': text = "&amp;"; break;
      case '<': text = "&lt;"; break;
      case '>': text = "&gt;"; break;
      case '"': text = "&quot;"; break;
      case '\'': text = "&#39;"; break;
      default:
        if (kPlainAscii[static_cast<std::size_t>(byte)]) {
          text += static_cast<char>(byte);
        } else {
          appendCp437Utf8(text, static_cast<std::uint8_t>(byte));
        }
        break;
    }
    HtmlChar& entry = table[static_cast<std::size_t>(byte)];
    entry.length = static_cast<std::uint8_t>(text.size());
    std::memcpy(entry.bytes.data(), text.data(), text.size());
  }
  return table;
}

// Whether a word of the text holds a byte other than plain ASCII: below a blank, one of
// the five, or above '~'. The tests for a byte below a bound and for a byte equal to one
// share their last step (the byte's top bit clear), so it is taken once for all six.
constexpr std::uint64_t holdsNonPlain(std::uint64_t word) {
  using namespace text_words;
  const std::uint64_t below = (word - kOnes * 0x20) | ((word ^ (kOnes * '&')) - kOnes) |
                              ((word ^ (kOnes * '<')) - kOnes) | ((word ^ (kOnes * '>')) - kOnes) |
                              ((word ^ (kOnes * '"')) - kOnes) | ((word ^ (kOnes * '\'')) - kOnes);
  return (below & ~word & kHighBits) | anyAbove(word, 0x7E);
}

const std::array<HtmlChar, 256> kHtmlChars = htmlChars();

// The room writeHtml needs for a text of n bytes: the whole last entry or word is stored.
constexpr std::size_t htmlRoom(std::size_t n) { return n * kHtmlBytesPerByte + text_words::kWordBytes; }

char* writeHtmlBytes(char* out, const char* from, const char* to) {
  for (; from != to; ++from) {
    const HtmlChar& entry = kHtmlChars[static_cast<std::uint8_t>(*from)];
    std::memcpy(out, &entry, sizeof entry);
    out += entry.length;
  }
  return out;
}

// The text as HTML at out, which has htmlRoom of its size; the result is the end. The
// plain ASCII before the first other byte of a word goes as it is, in one store of the
// whole word (the room holds it), that byte through the table; the last bytes too, as
// the text's last word.
char* writeHtml(char* out, std::string_view recordText) {
  return text_words::copyByWords(out, recordText, holdsNonPlain, writeHtmlBytes);
}

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

struct AreaSummary {
  std::int64_t areaNo = 0;
  std::string name = {};  // already HTML
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int32_t newest = 0;
  bool any = false;
};

std::string pageName(std::int64_t areaNo) { return "area-" + std::to_string(areaNo + 1) + ".html"; }

std::string html(std::string_view recordText) {
  std::string out;
  appendHtmlText(out, recordText);
  return out;
}

std::string pageHead(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>" + title + "</title>\n"
         "<link rel=\"stylesheet\" href=\"catalogue.css\">\n</head>\n<body>\n";
}

std::string titleOf(const HtmlOptions& options, const std::string& part) {
  return options.bbsName.empty() ? part : html(options.bbsName) + ": " + part;
}

// Writes one page; the failure, if any, names the file.
class Page {
 public:
  Page(FileSystem& files, std::string path, bool writeBehind)
      : file_(files, std::move(path), writeBehind), sink_(&file_), block_(sink_) {
    status_ = file_.open();
  }
  void add(std::string_view text) {
    if (status_.ok()) block_.append(text);
  }
  // The page's block, for rows written straight into it.
  TextBlock& block() { return block_; }
  // Writes the page whole under its new name; a page written is then put in place by
  // the catalogue with the others (a page that failed leaves nothing).
  Status finish() {
    if (status_.ok()) status_ = block_.flush();
    if (status_.ok()) status_ = file_.finishWriting();
    if (!status_.ok() && status_.path.empty()) status_.path = file_.path();
    return status_;
  }
  const std::string& path() const { return file_.path(); }
  std::string handOver() { return file_.handOver(); }

 private:
  ReplacingFile file_;
  TextSink sink_;
  TextBlock block_;
  Status status_ = {};
};

// The markup of a row, less the texts from the record, with room for the size.
constexpr std::size_t kRowMarkupBytes = 160;
constexpr std::size_t kLineBreakBytes = 4;  // <br>

// One file's row of an area's table, written straight into the page's block.
void writeFileRow(TextBlock& block, const PublishedFile& file, std::string_view date) {
  std::size_t room = kRowMarkupBytes + htmlRoom(file.record.name.size()) + date.size();
  for (const PString<45>& line : file.lines) room += htmlRoom(line.size()) + kLineBreakBytes;
  char* out = block.reserve(room);
  out = put(out, file.offline() ? std::string_view("<tr class=\"offline\">") : "<tr>");
  out = put(out, "<td class=\"name\">");
  char name[12];
  out = writeHtml(out, std::string_view(name, writeDosFileName(name, file.record.name.view())));
  out = put(out, "</td><td class=\"size\">");
  if (file.offline()) {
    out = put(out, "offline");
  } else {
    out = std::to_chars(out, out + 16, file.record.size).ptr;
  }
  out = put(out, "</td><td>");
  out = writeDateText(out, date);
  out = put(out, "</td><td class=\"desc\">");
  for (std::size_t k = 0; k < file.lines.size(); ++k) {
    if (k > 0) out = put(out, "<br>");
    out = writeHtml(out, file.lines[k].view());
  }
  out = put(out, "</td></tr>\n");
  block.commit(out);
}

// The pages written whole under their new names, put in place together once every page
// is written, so that a run leaves the old catalogue or the new one, never a mix: a page
// that cannot be written removes the new ones, and the old pages stay.
class PageSet {
 public:
  explicit PageSet(FileSystem& files) : files_(files) {}
  ~PageSet() {
    for (const Written& page : pages_) (void)files_.remove(page.temporary);
  }
  PageSet(const PageSet&) = delete;
  PageSet& operator=(const PageSet&) = delete;

  // The page's result; a page written is kept for putInPlace.
  Status add(Page& page) {
    Status status = page.finish();
    if (status.ok()) pages_.push_back(Written{page.handOver(), page.path()});
    return status;
  }
  // Renames each page over the old one in the order they came (the index last).
  Status putInPlace() {
    std::size_t done = 0;
    Status status = Status::success();
    for (; done < pages_.size(); ++done) {
      status = files_.rename(pages_[done].temporary, pages_[done].target);
      if (!status.ok()) {
        if (status.path.empty()) status.path = pages_[done].target;
        break;
      }
    }
    // What is left keeps its new name, which the set removes.
    pages_.erase(pages_.begin(), pages_.begin() + static_cast<std::ptrdiff_t>(done));
    return status;
  }

 private:
  struct Written {
    std::string temporary;
    std::string target;
  };
  FileSystem& files_;
  std::vector<Written> pages_ = {};
};

}  // namespace

void appendHtmlText(std::string& out, std::string_view recordText) {
  const std::size_t from = out.size();
  out.resize(from + htmlRoom(recordText.size()));
  char* end = writeHtml(out.data() + from, recordText);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

PublishOutcome writeHtmlCatalogue(FileSystem& files, std::string_view dataDir,
                                  std::string_view directory, const HtmlOptions& options) {
  PublishOutcome outcome;
  const std::string dir(directory);
  PageSet pages(files);
  {
    Page css(files, dir + "catalogue.css", false);
    css.add(kStyleSheet);
    Status status = pages.add(css);
    if (!status.ok()) {
      outcome.errors = cannotWriteLine(status);
      outcome.exitCode = 2;
      return outcome;
    }
  }

  std::vector<AreaSummary> areas;
  DateTexts dates;
  std::string failure;
  std::string why = forEachArea(files, dataDir, [&](std::int64_t areaNo, const AreaRecord& area) {
    AreaSummary summary;
    summary.areaNo = areaNo;
    summary.name = html(stripColourCodes(area.areaName).view());
    Page page(files, dir + pageName(areaNo), options.writeBehind);
    const std::string heading = "Area " + std::to_string(areaNo + 1) + ": " + summary.name;
    page.add(pageHead(titleOf(options, heading)));
    page.add("<p><a href=\"index.html\">All areas</a></p>\n<h1>" + heading + "</h1>\n");
    page.add("<table>\n<thead><tr><th>Name</th><th class=\"size\">Size</th><th>Date</th>"
             "<th>Description</th></tr></thead>\n<tbody>\n");
    std::string readError = forEachFile(files, area, [&](const PublishedFile& file) {
      if (!file.damage.empty()) {
        outcome.errors += "mldview: " + file.damage + "; its description is cut short there\n";
        outcome.exitCode = 1;
      }
      ++summary.files;
      if (!file.offline() && file.record.size > 0) summary.bytes += file.record.size;
      if (!summary.any || file.record.uploadDate > summary.newest) summary.newest = file.record.uploadDate;
      summary.any = true;
      writeFileRow(page.block(), file, dates.iso(file.record.uploadDate));
    }, options.readAhead);
    if (!readError.empty()) {
      failure = "mldview: " + readError + "\n";
      return false;
    }
    page.add("</tbody>\n</table>\n<p class=\"total\">" + std::to_string(summary.files) +
             (summary.files == 1 ? " file, " : " files, ") + std::to_string(summary.bytes) +
             " bytes</p>\n</body>\n</html>\n");
    Status status = pages.add(page);
    if (!status.ok()) {
      failure = cannotWriteLine(status);
      return false;
    }
    areas.push_back(std::move(summary));
    return true;
  });
  if (!why.empty()) failure = "mldview: " + why + "\n";
  if (!failure.empty()) {
    outcome.errors += failure;
    outcome.exitCode = 2;
    return outcome;
  }

  Page index(files, dir + "index.html", false);
  const std::string title = titleOf(options, "Files as of " + isoDate(options.today));
  index.add(pageHead(title));
  index.add("<h1>" + title + "</h1>\n<table>\n<thead><tr><th>Area</th><th>Name</th>"
            "<th class=\"size\">Files</th><th class=\"size\">Size</th><th>Newest upload</th>"
            "</tr></thead>\n<tbody>\n");
  std::int64_t allFiles = 0;
  std::int64_t allBytes = 0;
  for (const AreaSummary& area : areas) {
    allFiles += area.files;
    allBytes += area.bytes;
    index.add("<tr><td class=\"size\">" + std::to_string(area.areaNo + 1) + "</td><td><a href=\"" +
              pageName(area.areaNo) + "\">" + area.name + "</a></td><td class=\"size\">" +
              std::to_string(area.files) + "</td><td class=\"size\">" +
              std::to_string(area.bytes) + "</td><td>" +
              (area.any ? isoDate(area.newest) : std::string("-")) + "</td></tr>\n");
  }
  index.add("</tbody>\n</table>\n<p class=\"total\">" + std::to_string(allFiles) +
            (allFiles == 1 ? " file, " : " files, ") + std::to_string(allBytes) + " bytes in " +
            std::to_string(areas.size()) + (areas.size() == 1 ? " area" : " areas") +
            "</p>\n</body>\n</html>\n");
  Status status = pages.add(index);
  if (status.ok()) status = pages.putInPlace();
  if (!status.ok()) {
    outcome.errors += cannotWriteLine(status);
    outcome.exitCode = 2;
  }
  return outcome;
}
