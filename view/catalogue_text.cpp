#include "view/catalogue_text.h"

#include "support/text_helpers.h"
#include "view/record_dates.h"
#include "view/shown_text.h"

namespace {

constexpr std::size_t kNameWidth = 12;
// Name, a blank, the size in ten columns, a blank, the date in eight, two blanks.
constexpr std::size_t kDescriptionColumn = kNameWidth + 1 + 10 + 1 + 8 + 2;
constexpr std::size_t kRuleWidth = kDescriptionColumn + 45;

struct Totals {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
};

class CatalogueWriter {
 public:
  CatalogueWriter(const CatalogueOptions& options, TextSink& sink)
      : sink_(sink), form_{options.utf8, false},
        lineEnd_(options.utf8 ? "\n" : "\r\n") {}

  void line(std::string_view text) {
    buffer_.append(text);
    endLine();
  }
  // The line in the making: appended to in place, then ended.
  std::string& text() { return buffer_; }
  void endLine() {
    buffer_.append(lineEnd_);
    if (buffer_.size() >= ReplacingFile::kBlockBytes) (void)flush();
  }
  void appendRecord(std::string_view recordText) { appendShown(buffer_, recordText, form_); }
  void appendRecordPadded(std::string_view recordText, std::size_t width) {
    appendShown(buffer_, recordText, form_);
    if (recordText.size() < width) buffer_.append(width - recordText.size(), ' ');
  }
  std::string record(std::string_view text) const { return shown(text, form_); }
  std::string recordPadded(std::string_view text, std::size_t width) const {
    return shownPadded(text, width, form_);
  }
  Status flush() {
    if (status_.ok() && !buffer_.empty()) status_ = sink_.write(buffer_);
    buffer_.clear();
    return status_;
  }

 private:
  TextSink& sink_;
  TextForm form_;
  std::string_view lineEnd_;
  std::string buffer_ = {};
  Status status_ = {};
};

void appendSizeColumn(std::string& out, const PublishedFile& file) {
  if (file.offline()) {
    out.append("   offline");
    return;
  }
  char digits[16];
  std::size_t n = 0;
  std::int64_t size = file.record.size;
  std::uint64_t value = static_cast<std::uint64_t>(size < 0 ? -size : size);
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (size < 0) digits[n++] = '-';
  if (n < 10) out.append(10 - n, ' ');
  while (n > 0) out += digits[--n];
}

std::string totalText(const Totals& totals) {
  return std::to_string(totals.files) + (totals.files == 1 ? " file, " : " files, ") +
         std::to_string(totals.bytes) + (totals.bytes == 1 ? " byte" : " bytes");
}

}  // namespace

PublishOutcome writeTextCatalogue(FileSystem& files, std::string_view dataDir,
                                  const CatalogueOptions& options, TextSink& sink) {
  PublishOutcome outcome;
  CatalogueWriter out(options, sink);
  const std::string rule(kRuleWidth, '-');
  if (!options.bbsName.empty()) out.line(out.record(options.bbsName));
  out.line(options.since ? "New files since " + usDate(*options.since) + ", as of " +
                               usDate(options.today)
                         : "All files as of " + usDate(options.today));
  out.line("");

  Totals all;
  DateTexts dates;
  std::int64_t areasShown = 0;
  std::string readError;
  std::string why = forEachArea(files, dataDir, [&](std::int64_t areaNo, const AreaRecord& area) {
    Totals totals;
    const std::string number = std::to_string(areaNo + 1);
    auto heading = [&] {
      out.line("Area " + number + ": " + out.record(stripColourCodes(area.areaName).view()));
      out.line(rule);
    };
    if (!options.since) heading();
    readError = forEachFile(files, area, [&](const PublishedFile& file) {
      if (options.since && file.record.uploadDate < *options.since) return;
      if (options.since && totals.files == 0) heading();
      ++totals.files;
      if (!file.offline() && file.record.size > 0) totals.bytes += file.record.size;
      out.appendRecordPadded(dosFileName(file.record.name.view()), kNameWidth);
      out.text() += ' ';
      appendSizeColumn(out.text(), file);
      out.text() += ' ';
      out.text() += dates.us(file.record.uploadDate);
      out.text().append(2, ' ');
      out.appendRecord(file.lines.front());
      out.endLine();
      for (std::size_t k = 1; k < file.lines.size(); ++k) {
        out.text().append(kDescriptionColumn, ' ');
        out.appendRecord(file.lines[k]);
        out.endLine();
      }
    });
    if (!readError.empty()) return false;
    if (options.since && totals.files == 0) return true;
    if (totals.files == 0) out.line("(no files)");
    out.line(rule);
    out.line("Area " + number + ": " + totalText(totals));
    out.line("");
    ++areasShown;
    all.files += totals.files;
    all.bytes += totals.bytes;
    return true;
  });
  if (why.empty()) why = readError;
  if (!why.empty()) {
    outcome.errors = "mldview: " + why + "\n";
    outcome.exitCode = 2;
    return outcome;
  }
  out.line("Total: " + totalText(all) + " in " + std::to_string(areasShown) +
           (areasShown == 1 ? " area" : " areas"));
  Status written = out.flush();
  if (written.ok()) written = sink.finish();
  if (!written.ok()) {
    outcome.errors = "mldview: cannot write " + written.path + " (DOS error " +
                     std::to_string(written.code) + ")\n";
    outcome.exitCode = 2;
  }
  return outcome;
}
