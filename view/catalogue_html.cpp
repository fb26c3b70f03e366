#include "view/catalogue_html.h"

#include <array>
#include <charconv>
#include <vector>

#include "host/cp437.h"
#include "support/text_helpers.h"
#include "view/record_dates.h"
#include "view/replacing_file.h"
#include "view/shown_text.h"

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
  Page(FileSystem& files, std::string path) : file_(files, std::move(path)), sink_(&file_) {
    status_ = file_.open();
  }
  void add(std::string_view text) {
    if (status_.ok()) status_ = sink_.write(text);
  }
  Status finish() {
    if (status_.ok()) status_ = sink_.finish();
    if (!status_.ok() && status_.path.empty()) status_.path = file_.path();
    return status_;
  }

 private:
  ReplacingFile file_;
  TextSink sink_;
  Status status_ = {};
};

std::string writeError(const Status& status) {
  return "mldview: cannot write " + status.path + " (DOS error " + std::to_string(status.code) +
         ")\n";
}

}  // namespace

void appendHtmlText(std::string& out, std::string_view recordText) {
  for (std::size_t at = 0; at < recordText.size(); ++at) {
    // Plain ASCII goes in runs.
    std::size_t run = at;
    while (run < recordText.size() && kPlainAscii[static_cast<std::uint8_t>(recordText[run])]) ++run;
    out.append(recordText.substr(at, run - at));
    if (run == recordText.size()) break;
    at = run;
    const char c = recordText[at];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: appendCp437Utf8(out, static_cast<std::uint8_t>(c)); break;
    }
  }
}

PublishOutcome writeHtmlCatalogue(FileSystem& files, std::string_view dataDir,
                                  std::string_view directory, const HtmlOptions& options) {
  PublishOutcome outcome;
  const std::string dir(directory);
  {
    Page css(files, dir + "catalogue.css");
    css.add(kStyleSheet);
    Status status = css.finish();
    if (!status.ok()) {
      outcome.errors = writeError(status);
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
    Page page(files, dir + pageName(areaNo));
    const std::string heading = "Area " + std::to_string(areaNo + 1) + ": " + summary.name;
    page.add(pageHead(titleOf(options, heading)));
    page.add("<p><a href=\"index.html\">All areas</a></p>\n<h1>" + heading + "</h1>\n");
    page.add("<table>\n<thead><tr><th>Name</th><th class=\"size\">Size</th><th>Date</th>"
             "<th>Description</th></tr></thead>\n<tbody>\n");
    // The rows are gathered into blocks of the output file's size.
    std::string rows;
    std::string readError = forEachFile(files, area, [&](const PublishedFile& file) {
      ++summary.files;
      if (!file.offline() && file.record.size > 0) summary.bytes += file.record.size;
      if (!summary.any || file.record.uploadDate > summary.newest) summary.newest = file.record.uploadDate;
      summary.any = true;
      rows.append(file.offline() ? "<tr class=\"offline\">" : "<tr>");
      rows += "<td class=\"name\">";
      appendHtmlText(rows, dosFileName(file.record.name.view()));
      rows += "</td><td class=\"size\">";
      if (file.offline()) {
        rows += "offline";
      } else {
        char digits[16];
        rows.append(digits, std::to_chars(digits, digits + sizeof digits, file.record.size).ptr);
      }
      rows += "</td><td>";
      rows += dates.iso(file.record.uploadDate);
      rows += "</td><td class=\"desc\">";
      for (std::size_t k = 0; k < file.lines.size(); ++k) {
        if (k > 0) rows += "<br>";
        appendHtmlText(rows, file.lines[k]);
      }
      rows += "</td></tr>\n";
      if (rows.size() >= ReplacingFile::kBlockBytes) {
        page.add(rows);
        rows.clear();
      }
    });
    page.add(rows);
    if (!readError.empty()) {
      failure = "mldview: " + readError + "\n";
      return false;
    }
    page.add("</tbody>\n</table>\n<p class=\"total\">" + std::to_string(summary.files) +
             (summary.files == 1 ? " file, " : " files, ") + std::to_string(summary.bytes) +
             " bytes</p>\n</body>\n</html>\n");
    Status status = page.finish();
    if (!status.ok()) {
      failure = writeError(status);
      return false;
    }
    areas.push_back(std::move(summary));
    return true;
  });
  if (!why.empty()) failure = "mldview: " + why + "\n";
  if (!failure.empty()) {
    outcome.errors = failure;
    outcome.exitCode = 2;
    return outcome;
  }

  Page index(files, dir + "index.html");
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
  Status status = index.finish();
  if (!status.ok()) {
    outcome.errors = writeError(status);
    outcome.exitCode = 2;
  }
  return outcome;
}
