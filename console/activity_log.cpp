/*
 * Builds the text of the activity log and hands it on as finished bytes. Header blocks, event
 * lines and ready-made messages share one appending path, which gives them to the toss's held
 * output when the context carries one and otherwise to the disk at once. logEvent formats through
 * logLine and then writes through writeActivityLog. The logging switch is tested in the three log
 * writers, not in appendToRunLog, so a caller that goes straight there must decide for itself.
 */
#include "console/activity_log.h"

#include <string>

#include "console/log_append.h"
#include "console/swap_text.h"
#include "support/identity.h"
#include "support/environment_detect.h"
#include "support/clock_text.h"
#include "support/text_helpers.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The swap text held in a text of four characters, as the header has always shown it:
// "Disk", "EMS ", "XMS ".
PString<4> headerSwapText(int location) { return swapText(location, SwapTextUse::kLogHeader); }

// Three columns fit both answers, "No " and "Yes", so the second label of a line starts at the
// same column either way.
Text pad3(std::uint8_t flag) { return padText(yesNoText(flag), 3, 'R', 0); }

// One settings line; the time is read anew for each.
void addSetting(std::string& block, const Context& context, std::string_view text) {
  // The view into the temporary stays valid until the end of this statement, after += has copied
  // the characters.
  block += logLine(context, LogStatus::kSetting, text).view();
  block += kLineEnd;
}

// Twelve lines: an empty one, the date line, nine settings and the closing rule. They exceed the
// 255 characters of a Text, hence the std::string, which also lets the block go out in one append.
std::string headerBlock(const Context& context) {
  const RunOptions& options = context.options;
  std::string block;
  block += kLineEnd;
  block += std::string(11, '-') + "  ";
  block += dateText(context.host.clock, 1).view();
  block += ",  MELDITOR.EXE ";
  block += versionText().view();
  block += kLineEnd;

  addSetting(block, context,
             "Use cdrom bases...: " + pad3(options.useCdRomAreas) +
                 "     Clean desc casing : " + yesNoText(options.normalizeCase));
  addSetting(block, context,
             "Purge files.bb?...: " + pad3(options.purgeLists) +
                 "     Use FILE_ID.DIZ...: " + yesNoText(options.useArchiveDesc));
  addSetting(block, context,
             "Keep any desc mci : " + pad3(options.keepColourCodes) +
                 "     Keep hi-ascii desc: " + yesNoText(options.keepHighAscii));
  addSetting(block, context,
             "Ignore extd  desc : " + pad3(options.ignoreExtDesc) +
                 "     Upload missing....: " + yesNoText(options.importMissing));
  addSetting(block, context,
             "Refresh existing..: " + pad3(options.refreshExisting) +
                 "     Memory swapping...: " + headerSwapText(runSwapLocation(context)));
  // Asked again for each header.
  std::uint8_t share = shareLoaded(context.host.probes) ? 1 : 0;
  addSetting(block, context,
             "SHARE.EXE detected: " + pad3(share) + "     Operating System..: " +
                 environmentLogText(context.host.probes, context.environment) + ")");
  addSetting(block, context,
             "Uploader string...: " + padText(options.uploaderName, 36, 'R', 0));
  addSetting(block, context, "Temporary path....: " + options.tempDir);
  // Only the value 1 names the directory; any other value gives the purge text.
  if (options.moveDupes == 1) {
    addSetting(block, context, "Duplicate files to: " + options.dupeDir);
  } else {
    addSetting(block, context, "Duplicate files to: *dupes will be purged*");
  }
  block += std::string(11, '-') + "  " + std::string(59, '-');
  block += kLineEnd;
  return block;
}

// Adds the bytes at the end of the log, opened and closed for them.
void appendToActivityLog(const Context& context, const std::string& bytes) {
  // The name is joined on directly, so logDir must already end in its separator.
  appendToRunLog(context, (context.config.logDir + "MELDITOR.LOG").view(), {}, bytes);
}

}  // namespace

void appendToRunLog(const Context& context, std::string_view path, std::string_view header,
                    std::string_view bytes) {
  // Without held output the result of the append is dropped: a log that can't be written doesn't
  // stop the run.
  if (context.heldOutput != nullptr) {
    context.heldOutput->appendToLog(path, header, bytes);
  } else {
    (void)appendToLog(context.host.files, path, header, bytes, context.keptLogs);
  }
}

void writeLogHeader(const Context& context) {
  if (context.options.loggingOn == 0) return;
  appendToActivityLog(context, headerBlock(context));
}

void writeActivityLog(const Context& context, std::string_view message) {
  if (context.options.loggingOn == 0) return;
  Text line(message);  // a message holds at most 255 characters
  std::string bytes = line.str();
  bytes += kLineEnd;
  appendToActivityLog(context, bytes);
}

// The prefix, blanks and time, as in "?  14:03:27  ", take 13 characters, which leaves 242 for the
// text.
Text logLine(const Context& context, LogStatus status, std::string_view text) {
  Text line;
  line += static_cast<char>(status);
  line += "  ";
  line += timeText(context.host.clock);
  line += "  ";
  line += text;
  return line;
}

int runSwapLocation(const Context& context) {
  // Zero is a real choice here: swapType 0 with swapLocation 2 gives 0, and only a negative value
  // falls back to the configuration.
  if (context.options.swapType >= 0) return context.options.swapType;
  return context.config.swapLocation;
}

void logEvent(const Context& context, LogStatus status, std::string_view text) {
  // Tested before the line is built, so the clock isn't read when logging is off.
  if (context.options.loggingOn == 0) return;
  writeActivityLog(context, logLine(context, status, text));
}
