/*
 * Writes the start-up banner, the usage screen and the version line to the host's console. The
 * usage screen is the banner followed by a fixed table of lines, and the refusing form adds only
 * the stop that its caller must pass on. A backtick and two hex digits inside a text set the
 * colour from there on, so a colour lasts until the next code and the banner has to end by setting
 * grey again.
 */
#include "driver/banner.h"

#include <string>

#include "console/console_writer.h"
#include "driver/banner_texts.h"
#include "support/identity.h"
#include "support/pstring.h"

namespace {

// The rows follow the banner's four in this order, and a test finds some of them by row number, so
// a line put in the middle moves those after it. Every line opens with its own colour and does not
// depend on the one before.
constexpr const char* kUsageLines[] = {
    "`03Syntax:  MELDITOR.EXE [arguments]",
    "`0BValid arguments are:",
    "`07-A\"???\"  Read from files.bb? in alternate pathspec.",
    "`07-B\"???\"  Scan/import into file area ???.",
    "`07-E\"???\"  Change memory swap location to ???.  0=disk 1=EMS 2=XMS",
    "`07-M\"???\"  Change the directory for dupe file moving to ???.",
    "`07-P\"???\"  Change default file record flags to ???.",
    "`07-U\"???\"  Change file uploader (uploaded by) to ???.",
    "`07-C  Do not skip (use) cd-rom file bases.",
    "`07-D  Preserve (keep) any files.bb? found after use.",
    "`07-F  Do not use the file's FILE_ID.DIZ/DESC.SDI.",
    "`07-I  Ignore all files.bb? extended descriptions.",
    "`07-K  Normalize all description character casings.",
    "`07-L  Do not import missing files as offline entries.",
    "`07-O  Update (refresh) all existing files.",
    "`07-R  Filter colour or mci codes from descriptions.",
    "`07-S  Filter 8-bit ascii characters from descriptions.",
    "`07-T  Enable import activity textual logging.",
    "`07-V  Purge any duplicate files encountered.",
    "`07-W  Ignore (do not check) cd-rom area/disk labels.",
    "`07",
    "`03Arguements are not case sensitive and can appear in any order.",
    "`03For complete information, refer to the programme documentation.",
    // Options this build adds, after the lines a sysop knows from the DOS release.
    "`07-N  Dry run: show what would be done, change nothing.",
};

constexpr char kDot = static_cast<char>(250);

}  // namespace

// Fills four rows: an empty one, then title, date and description joined in one row because
// writeColoured does not end the line, then the rights holder, then an empty one.
void showBanner(const Host& host) {
  ConsoleDevice& console = host.console;
  writeColouredLine(console, "");
  writeColoured(console, "`04" + bannerTitle() + " " + versionText());
  Text date = "`0C ";
  date += kDot;
  date += " ";
  date += Identity::kReleaseDate;
  date += " ";
  date += kDot;
  writeColoured(console, date);
  writeColoured(console, "`03 FILES.BBS to Quorvane 2.99 converter");
  writeColouredLine(console, "");
  writeColouredLine(console, "`03" + bannerRightsHolder());
  // Besides the empty row this leaves the console in attribute 07, so whatever is written next
  // does not take on the banner's cyan.
  writeColouredLine(console, "`07");
}

RunStop showUsage(const Host& host) {
  showHelp(host);
  return RunStop::refused(ExitCode::kRefused);
}

void showHelp(const Host& host) {
  showBanner(host);
  for (const char* line : kUsageLines) writeColouredLine(host.console, line);
}

void showVersion(const Host& host) {
  writePlainLine(host.console, std::string("melditor ") + Identity::kFullVersion);
}
