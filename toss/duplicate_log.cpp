/*
 * Builds the text of one duplicate report and hands it on to be appended to MLDDUPE.LOG.
 * logDuplicate passes a header and a block to appendToRunLog; the block names two areas, and
 * areaNameOf looks each of them up in FAREAS.IDX. No lookup result is kept between calls, so a
 * change to the index shows in the next block.
 */
#include "toss/duplicate_log.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/activity_log.h"
#include "console/log_append.h"
#include "records/area_index_record.h"
#include "support/clock_text.h"
#include "support/file_presence.h"
#include "support/text_helpers.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::uint8_t kLeftGuillemet = 0xAE;   // code page 437
constexpr std::uint8_t kRightGuillemet = 0xAF;
constexpr std::size_t kNameColumn = 14;

void addLine(std::string& out, std::string_view line) {
  out += line;
  out += kLineEnd;
}

std::string headerText() {
  std::string out;
  std::string first = ";";
  first.append(19, static_cast<char>(kLeftGuillemet));
  first += " <";
  first += static_cast<char>(kLeftGuillemet);
  first += "- MELDITOR.EXE DUPLICATE FILE LOG -";
  first += static_cast<char>(kRightGuillemet);
  first += "> ";
  first.append(16, static_cast<char>(kRightGuillemet));
  addLine(out, first);
  addLine(out, "; This textual file contains a listing of all duplicate files encountered");
  addLine(out, "; by MELDITOR.EXE during a normal toss process.  Files are considered");
  addLine(out, "; duplicates when:");
  addLine(out, ";                  (i) The file exists in another file area");
  addLine(out, ";                 (ii) The file exists in the current area, but file");
  addLine(out, ";                      refresh (/O) is not active.");
  addLine(out, ";");
  addLine(out, "; You can periodically purge this file.  Lines that begin with a semi-colon");
  addLine(out, "; are considered \"comments\".");
  addLine(out, ";");
  return out;
}

// Takes holdingArea first but prints metArea first: with 2 and 5 the line reads "File in area# 5
// (...), duplicate in area# 2 (...)". Both are plain 16-bit numbers, so swapped arguments would
// still compile.
std::string blockText(TossState& state, std::uint16_t holdingArea, std::uint16_t metArea) {
  const Context& context = state.context;
  Clock& clock = context.host.clock;
  std::string out;
  addLine(out, ";");
  addLine(out, "; Duplicate....: " + state.entryName + "  encountered on " + dateText(clock, 0) +
                   " @ " + timeText(clock));
  addLine(out, "; File uploader: " + context.options.uploaderName);
  std::string areas = "; File in area# ";
  areas += intToText(metArea).view();
  areas += " (";
  areas += areaNameOf(context, metArea).view();
  areas += "), duplicate in area# ";
  areas += intToText(holdingArea).view();
  areas += " (";
  areas += areaNameOf(context, holdingArea).view();
  areas += ").";
  addLine(out, areas);
  addLine(out, ";");
  addLine(out, "; -<* FILES.BB? RECORD FOR DUPLICATE FILE *>- ");
  // Padding the name to 14 columns lines the first description line up with the continuation lines
  // below: FOO.ZIP takes 7 columns and gets 7 blanks.
  std::string entry(padText(state.entryName, kNameColumn, 'R', 0).view());
  entry += state.descLines[1].view();
  addLine(out, entry);
  // Lines 2 to descCount - 1; there is no slot past the last one.
  std::size_t last = std::min<std::size_t>(state.descCount > 0 ? state.descCount - 1u : 0u,
                                           kDescSlots);
  // descCount is one more than the last line in use: 2 gives last = 1 and no pass here, 51 gives
  // last = 50. A count of 0 gives 0 and does not wrap round.
  for (std::size_t i = 2; i <= last; ++i) {
    addLine(out, std::string(kNameColumn, ' ') + std::string(state.descLines[i].view()));
  }
  return out;
}

}  // namespace

void logDuplicate(TossState& state, std::uint16_t holdingArea, std::uint16_t metArea) {
  const Context& context = state.context;
  // Tested before any text is built, so with logging off neither the clock nor FAREAS.IDX is read.
  if (context.options.loggingOn == 0) return;
  Text path = context.config.logDir + "MLDDUPE.LOG";
  // Both texts are built on every call; appendToRunLog settles whether the header is used.
  appendToRunLog(context, path.view(), headerText(), blockText(state, holdingArea, metArea));
}

PString<8> areaNameOf(const Context& context, std::uint16_t number) {
  PString<8> name = "n/a";
  FileSystem& files = context.host.files;
  Text path = context.config.dataDir + "FAREAS.IDX";
  if (!fileExists(files, path)) return name;
  // Only read here; a read that fails while searching gives "n/a", never an end of run.
  std::optional<AreaIndexRecord> found;
  Status status = findAreaIndexRecord(
      files, path,
      [&](const AreaIndexRecord& record) {
        // number is widened from an unsigned value, 0 to 65535, so a negative areaIndex could not
        // match it.
        return static_cast<std::int32_t>(record.areaIndex) == static_cast<std::int32_t>(number);
      },
      &found);
  // Both tests are needed: a search can succeed without a match, which leaves found empty.
  if (status.ok() && found) return found->name;
  return name;
}
