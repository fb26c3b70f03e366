/*
 * Builds the plain-text catalogue in one pass over the areas and their files. writeTextCatalogue
 * runs forEachFile inside forEachArea, and CatalogueWriter turns each heading, file and total into
 * lines in one output block bound to the sink. An area's totals join the overall ones only after
 * its files have been read to the end. A read failure returns early; otherwise the block is
 * flushed first and the sink finished after it.
 */
#include "view/catalogue_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "support/text_helpers.h"
#include "view/record_dates.h"
#include "view/shown_text.h"
#include "view/text_block.h"

namespace {

constexpr std::size_t kNameWidth = 12;
// Name, a blank, the size in ten columns, a blank, the date in eight, two blanks.
constexpr std::size_t kDescriptionColumn = kNameWidth + 1 + 10 + 1 + 8 + 2;
// The description column is 12 + 1 + 10 + 1 + 8 + 2 = 34, and a description line holds up to 45
// bytes, so the rule is 79 wide.
constexpr std::size_t kRuleWidth = kDescriptionColumn + 45;

struct Totals {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
};

// The size in its ten columns, or "offline"; a longer number takes the room it needs.
char* writeSizeColumn(char* out, const PublishedFile& file) {
  if (file.offline()) {
    // Three blanks and seven letters fill the ten columns exactly; the literal's closing null is
    // not copied.
    std::memcpy(out, "   offline", 10);
    return out + 10;
  }
  char digits[16];
  std::size_t n = 0;
  std::int64_t size = file.record.size;
  std::uint64_t value = static_cast<std::uint64_t>(size < 0 ? -size : size);
  // Digits come out lowest first and are written back in reverse: 1234 is stored as 4321 with n =
  // 4, then six blanks and 1234 go out. The loop runs once even for zero, which therefore shows as
  // 0.
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (size < 0) digits[n++] = '-';
  for (std::size_t k = n; k < 10; ++k) *out++ = ' ';
  while (n > 0) *out++ = digits[--n];
  return out;
}

// As many bytes as the digits buffer holds, since a long number may pass the ten columns.
constexpr std::size_t kSizeColumnRoom = 16;
constexpr std::size_t kLineEndRoom = 2;

class CatalogueWriter {
 public:
  CatalogueWriter(const CatalogueOptions& options, TextSink& sink)
      : block_(sink), form_{options.utf8, false},
        lineEnd_(options.utf8 ? "\n" : "\r\n") {}

  void line(std::string_view text) {
    block_.append(text);
    block_.append(lineEnd_);
  }
  std::string record(std::string_view text) const { return shown(text, form_); }

  // One file's block, written straight into the output block.
  void file(const PublishedFile& file, std::string_view date) {
    // The writes below go through a bare pointer with no bounds check, so this sum must cover
    // every byte they can store. Anything added to the row needs its room added here too.
    std::size_t room = shownRoom(kNameWidth) + 1 + kSizeColumnRoom + 1 + date.size() + 2 +
                       kLineEndRoom;
    for (const PString<45>& line : file.lines) {
      room += kDescriptionColumn + shownRoom(line.size()) + kLineEndRoom;
    }
    char* out = block_.reserve(room);
    char name[kNameWidth];
    const std::size_t nameSize = writeDosFileName(name, file.record.name.view());
    out = writeShown(out, std::string_view(name, nameSize), form_);
    // Blanks to the width, one for each byte of the name as stored.
    for (std::size_t k = nameSize; k < kNameWidth; ++k) *out++ = ' ';
    *out++ = ' ';
    out = writeSizeColumn(out, file);
    *out++ = ' ';
    out = writeDateText(out, date);
    *out++ = ' ';
    *out++ = ' ';
    // The first description line shares the row with name, size and date, so file.lines must hold
    // at least one entry, even if it is empty.
    out = writeShown(out, file.lines.front().view(), form_);
    out = put(out, lineEnd_);
    for (std::size_t k = 1; k < file.lines.size(); ++k) {
      std::memset(out, ' ', kDescriptionColumn);
      out = writeShown(out + kDescriptionColumn, file.lines[k].view(), form_);
      out = put(out, lineEnd_);
    }
    block_.commit(out);
  }
  Status flush() { return block_.flush(); }

 private:
  static char* put(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }

  TextBlock block_;
  TextForm form_;
  // Views a string literal, which lives as long as the program, so no copy is kept.
  std::string_view lineEnd_;
};

// A bound as the nearest moment a record can hold, for its date in the header.
std::int32_t recordSecondsNear(std::int64_t seconds) {
  // A plain cast would wrap: 3000000000 is held at 2147483647 instead of turning into a negative
  // moment. Only the header uses this; the file filter compares with the unclamped bound.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(seconds, INT32_MIN, INT32_MAX));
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
  out.line(options.since ? "New files since " + usDate(recordSecondsNear(*options.since)) + ", as of " +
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
    // A full catalogue heads every area, even an empty one. With a since bound the heading waits
    // for the first file that passes, so an area without new files leaves no trace.
    if (!options.since) heading();
    readError = forEachFile(files, area, [&](const PublishedFile& file) {
      // The bound itself counts as new. Older files leave before the damage check, so their damage
      // neither adds a message nor changes the exit code.
      if (options.since && file.record.uploadDate < *options.since) return;
      if (!file.damage.empty()) {
        outcome.errors += "mldview: " + file.damage + "; its description is cut short there\n";
        // Damage is reported but the file is still listed; a later read failure raises this code
        // to 2.
        outcome.exitCode = 1;
      }
      if (options.since && totals.files == 0) heading();
      ++totals.files;
      // Offline files and those with a size of zero or less count as files but add no bytes.
      if (!file.offline() && file.record.size > 0) totals.bytes += file.record.size;
      out.file(file, dates.us(file.record.uploadDate));
    }, options.readAhead);
    // Returning false stops the walk over the areas; the message survives in readError, which is
    // declared outside the callback.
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
  // An error from the area walk itself takes precedence over one from an area's files.
  if (why.empty()) why = readError;
  if (!why.empty()) {
    outcome.errors += "mldview: " + why + "\n";
    outcome.exitCode = 2;
    return outcome;
  }
  out.line("Total: " + totalText(all) + " in " + std::to_string(areasShown) +
           (areasShown == 1 ? " area" : " areas"));
  Status written = out.flush();
  // The sink is finished only after a good flush, so the first failure is the one reported.
  if (written.ok()) written = sink.finish();
  noteWriteResult(outcome, written);
  return outcome;
}
