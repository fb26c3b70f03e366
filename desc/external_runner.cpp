/*
 * Runs an external command through the command processor and reports it on the console: a swap
 * line, the returned code on the same row, and an error box if the start or the program failed.
 * runExternal builds the command tail and passes the spawn to runWithLines, which writes the rows
 * around it. reportExternalFailure writes the same rows for a failure met before anything was
 * spawned. They share the kit's error code, which both the returned row and the box read, so it
 * must be set before either is written.
 */
#include "desc/external_runner.h"

#include <string>

#include "console/console_writer.h"
#include "console/swap_text.h"
#include "support/setup_hints.h"
#include "support/text_helpers.h"

namespace {

// The box's inner width. Every row must fill it: the top edge with 41 + 2, the title with 12 + 18
// + 13.
constexpr std::size_t kFieldColumns = 43;

constexpr char kTopLeft = static_cast<char>(218);
constexpr char kTopRight = static_cast<char>(191);
constexpr char kBottomLeft = static_cast<char>(192);
constexpr char kBottomRight = static_cast<char>(217);
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kVertical = static_cast<char>(179);

// Error code, text, and the blanks that place the text in the field, such as 5 + 33 + 5 for code
// 3.
struct BoxMessage {
  std::uint16_t code = 0;
  std::uint8_t leadingBlanks = 0;
  const char* text = "";
};

constexpr BoxMessage kMessages[] = {
    {3, 5, "Path access error - access denied"},
    {5, 5, "File access error - access denied"},
    {8, 6, "Out of memory - Unable to load!"},
    {20, 8, "Out of environment space."},
    {29, 8, "General protection error."},
};
// Used when no code matches, including code 0, which is what a program that started but ended with
// a nonzero status can leave.
constexpr BoxMessage kUnknown = {0, 15, "Unknown Error"};
constexpr const char* kContactText = "Contact the MELDITOR developers";

std::string horizontal(std::size_t count) { return std::string(count, kHorizontal); }

// A 43-column field: the blanks, the text, blanks to the end.
std::string field(std::size_t leadingBlanks, std::string_view text) {
  // Text beyond 43 columns is not cut and would push the right side out.
  std::string out(leadingBlanks, ' ');
  out += text;
  if (out.size() < kFieldColumns) out.append(kFieldColumns - out.size(), ' ');
  return out;
}

std::string boxRow(std::string_view inside) {
  // The backtick codes set colours and take no columns, so only the visible part of inside has to
  // be 43 wide.
  return std::string(kEntryIndent) + "`4C" + kVertical + std::string(inside) + "`40" + kVertical +
         "`08";
}

void drawErrorBox(ConsoleDevice& console, std::uint16_t errorCode) {
  const BoxMessage* message = &kUnknown;
  for (const BoxMessage& known : kMessages) {
    if (known.code == errorCode) message = &known;
  }
  writeBellLine(console, 2);
  writeColouredLine(console, std::string(kEntryIndent) + "`4C" + kTopLeft + horizontal(41) + "`08" +
                                 "`4C" + horizontal(2) + "`40" + kTopRight + "`08");
  writeColouredLine(console, boxRow(std::string(12, ' ') + "`4F" + "Memory Swap Error!" +
                                    std::string(13, ' ')));
  writeColouredLine(console, boxRow(field(message->leadingBlanks, message->text)));
  // Compares addresses, not codes: the contact row appears only for the fallback message, indented
  // (43 - 31) / 2 = 6.
  if (message == &kUnknown) {
    std::size_t contactLength = std::string_view(kContactText).size();
    writeColouredLine(console, boxRow(field((kFieldColumns - contactLength) / 2, kContactText)));
  }
  writeColouredLine(console, std::string(kEntryIndent) + "`4C" + kBottomLeft + "`40" +
                                 horizontal(43) + kBottomRight + "`07");
}

// Writes no line end, so the returned code lands on the same row.
void writeSwapLine(ConsoleDevice& console, int swapLocation) {
  writeColoured(console, std::string(kEntryIndent) + "`1FSwapping out - using available " +
                             swapText(swapLocation, SwapTextUse::kConsoleLine).str() + "`07");
}

void writeReturnedLine(ConsoleDevice& console, const SpawnKit& kit) {
  // Shows the kit's code and not the program's exit status. The cast makes it signed: 65535
  // appears as -1.
  writeColouredLine(console, "`0B   - Returned (" +
                                 intToText(static_cast<std::int16_t>(kit.errorCode)) + ")");
}

}  // namespace

void initSpawnKit(Spawner& spawner, std::string_view tempDir,
                  std::uint16_t swapKind) {
  std::string swapDir(tempDir);
  // Drops the trailing separator, whatever the last character is; an empty string must be skipped
  // because pop_back needs a character.
  if (!swapDir.empty()) swapDir.pop_back();
  spawner.initialise(swapDir, swapKind, 20, 0);
}

SpawnResult runExternal(const Host& host, SpawnKit& kit, int swapLocation,
                        std::string_view command, const ChildLimits& limits) {
  // The host command keeps its whole length: host paths are longer than DOS ones, and a
  // command cut short would extract somewhere else or not at all.
  std::string tail = " /c " + std::string(command) + "> nul";
  // COMSPEC takes precedence if set; otherwise the spawner names the host's own command processor.
  std::string program = host.environment.isSet("COMSPEC")
                            ? host.environment.get("COMSPEC")
                            : host.spawner.defaultCommandProcessor();
  SpawnResult result = runWithLines(host, kit, swapLocation, [&] {
    return host.spawner.runCommandProcessor(program, tail, limits);
  });
  // The command processor's "command not found".
  if (result.programNotFound) hintArchiverNotFound(host, command);
  return result;
}

SpawnResult runWithLines(const Host& host, SpawnKit& kit, int swapLocation,
                         const std::function<SpawnResult()>& spawn) {
  writeSwapLine(host.console, swapLocation);
  host.console.sendWholeRows();
  SpawnResult result = spawn();
  // Only a failed start changes the code. After a start that worked the kit keeps its earlier
  // value, even if the exit status is nonzero and the box is drawn.
  if (!result.started) kit.errorCode = result.errorCode;
  bool failed = !result.started || result.exitStatus != 0;
  writeReturnedLine(host.console, kit);
  if (failed) drawErrorBox(host.console, kit.errorCode);
  return result;
}

void reportExternalFailure(const Host& host, SpawnKit& kit, int swapLocation,
                           std::uint16_t dosError) {
  writeSwapLine(host.console, swapLocation);
  kit.errorCode = dosError;
  writeReturnedLine(host.console, kit);
  drawErrorBox(host.console, kit.errorCode);
}
