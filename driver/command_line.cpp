/*
 * Turns the words of the command line into run options, and refuses the run with a message and an
 * exit code when one cannot be used. The parser takes the words in order and hands each value
 * option to its own function, which extracts the quoted value, checks it and stores it. Every step
 * answers with a RunStop: the first that is stopped ends the parsing and goes back to the caller,
 * so options may be half filled by then. Rules that involve several options or the number of words
 * are checked after the last word, since options may come in any order.
 */
#include "driver/command_line.h"

#include <optional>
#include <string>
#include <vector>

#include "console/console_writer.h"
#include "driver/banner.h"
#include "host/cmd_quoting.h"
#include "host/hint_forms.h"
#include "records/area_index_record.h"
#include "support/file_presence.h"
#include "support/run_end.h"
#include "support/startup_hints.h"
#include "support/text_helpers.h"

namespace {

// Sixteen words are still accepted; the seventeenth brings up the usage screen, though only after
// all words have been gone through.
constexpr std::size_t kMaxParameters = 16;

// The views may point into texts built inside the caller's braces. Those live until the call ends,
// so the lines must be written here and not kept.
void writeLines(Host& host, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) writeColouredLine(host.console, line);
}

// For a value in the wrong form. It ends with kRefused, whereas a well-formed value that cannot be
// used ends with kInvalidSetting, as in refuseDirectory.
RunStop refuseValue(Host& host, std::string_view usage, std::string_view parameter) {
  writeLines(host, {usage, "`03You input: " + PString<84>(parameter)});
  return RunStop::refused(ExitCode::kRefused);
}

RunStop refuseDirectory(Host& host, std::string_view value) {
  writeLines(host, {"`03The directory you specified (" + PString<84>(value) + ") does not",
                    "`03exist, or is not available."});
  return RunStop::refused(ExitCode::kInvalidSetting);
}

// Lets file names be joined to the directory directly. An extracted value has room for the extra
// character: of at most 84 characters, four are the option's dash, letter and two quotes, which
// leaves 80.
template <std::size_t N>
void appendSeparator(PString<N>& dir) {
  if (dir.empty() || !isPathSeparator(dir.back())) dir.append(separatorFor(dir.view()));
}

// A value option's value; none when it is malformed. Then, as for a value whose quotes
// the shell took away, a hint beside the refusal shows the form to type.
std::optional<PString<84>> takeValue(Host& host, std::string_view parameter) {
  std::optional<PString<84>> value = extractOptionValue(host, parameter);
  if (!value) hintUnquotedValue(host, parameter);
  return value;
}

// The letters of the switches, the options that take no value.
bool isSwitch(char letter) {
  // Expects a capital. The letters must match the cases of parseCommandLine that take no value: a
  // switch missing here would get no hint about further letters and would be passed over when
  // typed in single quotes.
  return std::string_view("CDFHIKLNORSTVWXZ").find(letter) != std::string_view::npos;
}

// After the refusal of a -B name: the names FAREAS.IDX does hold, the first ten of them.
void hintHeldAreaNames(Host& host, std::string_view indexPath) {
  constexpr std::size_t kNamesShown = 10;
  std::vector<std::string> names;
  std::size_t count = 0;
  std::optional<AreaIndexRecord> none;
  // The test never accepts a record, so the search does not stop at a match and the lambda can
  // count as it goes. With 25 areas, names holds the first ten and count is 25.
  Status status = findAreaIndexRecord(host.files, indexPath,
                                      [&](const AreaIndexRecord& record) {
                                        // A record without an area is never found.
                                        if (record.areaIndex == -1) return false;
                                        ++count;
                                        if (names.size() < kNamesShown) {
                                          names.push_back(record.name.str());
                                        }
                                        return false;
                                      },
                                      &none);
  // When the index cannot be read there is no hint, and the caller's refusal stands as it is.
  if (status.ok()) hintAreaNames(host, names, count);
}

constexpr std::string_view kUsageA = "`03Proper usage example: MELDITOR.EXE -A\"C:\\TEMP!\"";
constexpr std::string_view kUsageB = "`03Proper usage example: MELDITOR.EXE -B\"SYSOP\"";
constexpr std::string_view kUsageE =
    "`03Proper usage example: MELDITOR.EXE -E\"1\" (0=disk 1=EMS 2=XMS)";
constexpr std::string_view kUsageM = "`03Proper usage example: MELDITOR.EXE -D\"C:\\DUPES\\\"";
constexpr std::string_view kUsageP = "`03Proper usage example: MELDITOR.EXE -P\"F:N:S:V\"";
constexpr std::string_view kUsageU =
    "`03Proper usage example: MELDITOR.EXE -U\"KLV_System\" (Use _ for spaces)";

RunStop takeAltListDir(Host& host, RunOptions& options, std::string_view parameter) {
  std::optional<PString<84>> value = takeValue(host, parameter);
  // A value without a last name gets the usage example before the disk is asked; a well-formed
  // path that is not there gets the directory message and the other exit code.
  if (!value || fileNameOf(*value).empty()) return refuseValue(host, kUsageA, parameter);
  if (!directoryExists(host, *value)) return refuseDirectory(host, *value);
  appendSeparator(*value);
  options.altListDir = *value;
  return RunStop::goOn();
}

RunStop takeSwapType(Host& host, RunOptions& options, std::string_view parameter) {
  std::optional<PString<84>> value = takeValue(host, parameter);
  if (!value) return refuseValue(host, kUsageE, parameter);
  for (char c : value->view()) {
    // A sign is no digit either, so "-1" is refused here, while "3" passes and is refused by the
    // range check below.
    if (c < '0' || c > '9') {
      writeColouredLine(host.console,
                        "`03The memory swap location type specified is not entirely numeric");
      return RunStop::refused(ExitCode::kInvalidSetting);
    }
  }
  std::int32_t number = textToInt(*value);
  if (number < 0 || number > 2) {
    writeLines(host, {"`03The memory swap location type specified is not valid.", kUsageE});
    return RunStop::refused(ExitCode::kInvalidSetting);
  }
  // The range check has left only 0, 1 or 2, so the narrowing loses nothing.
  options.swapType = static_cast<std::int16_t>(number);
  return RunStop::goOn();
}

RunStop takeDupeDir(Host& host, RunOptions& options, std::string_view parameter) {
  std::optional<PString<84>> value = takeValue(host, parameter);
  if (!value) return refuseValue(host, kUsageM, parameter);
  // Stored before the check, but a refusal ends the run, so a directory that does not exist is
  // never worked with.
  options.dupeDir = *value;
  if (!directoryExists(host, options.dupeDir)) return refuseDirectory(host, options.dupeDir);
  appendSeparator(options.dupeDir);
  return RunStop::goOn();
}

RunStop takeDefaultFlags(Host& host, RunOptions& options, std::string_view parameter) {
  std::optional<PString<84>> value = takeValue(host, parameter);
  if (!value) return refuseValue(host, kUsageP, parameter);
  // Flags are only ever set, so a second -P adds to the first. Other characters, such as the
  // colons in "F:N", are passed over without a message.
  for (char c : value->view()) {
    if (c == 'F' || c == 'f') options.defaultFlagF = 1;
    if (c == 'N' || c == 'n') options.defaultFlagN = 1;
    if (c == 'V' || c == 'v') options.defaultFlagV = 1;
  }
  return RunStop::goOn();
}

RunStop takeUploader(Host& host, RunOptions& options, std::string_view parameter) {
  std::optional<PString<84>> value = takeValue(host, parameter);
  // Unlike the other value options, this one shows its usage example without repeating what was
  // typed.
  if (!value) {
    writeColouredLine(host.console, kUsageU);
    return RunStop::refused(ExitCode::kRefused);
  }
  options.uploaderName = *value;
  // A blank would split the argument in many shells, so an underscore stands for it: "KLV_System"
  // becomes "KLV System".
  for (std::size_t i = 0; i < options.uploaderName.size(); ++i) {
    if (options.uploaderName[i] == '_') options.uploaderName[i] = ' ';
  }
  return RunStop::goOn();
}

RunStop takeSingleArea(Host& host, RunOptions& options, const HostConfig& config,
                       std::string_view parameter) {
  std::optional<PString<84>> value = takeValue(host, parameter);
  if (!value) return refuseValue(host, kUsageB, parameter);
  // The name is held in eight characters from here on, for the search as well as for the message.
  return lookupAreaByName(host, options, config, PString<8>(*value));
}

// The usage example of a value option's letter; empty for any other letter.
std::string_view valueUsage(char letter) {
  switch (letter) {
    case 'A': return kUsageA;
    case 'B': return kUsageB;
    case 'E': return kUsageE;
    case 'M': return kUsageM;
    case 'P': return kUsageP;
    case 'U': return kUsageU;
    default: return {};
  }
}

// An option written for a POSIX shell whose single quotes the command line handed over
// ('-BUTIL' from '-B"UTIL"' under cmd.exe). Passed over as no option, it would toss every
// area instead of one, or toss for real instead of a dry run: the run is refused, with
// the form to type. Any other word goes on as before.
RunStop refuseSingleQuoted(Host& host, std::string_view typed) {
  if (!commandLineKeepsSingleQuotes()) return RunStop::goOn();
  // Read as far as any parameter is read.
  typed = typed.substr(0, PString<84>::capacity());
  std::optional<std::string> option = optionInSingleQuotes(typed);
  if (!option) return RunStop::goOn();
  char letter = (*option)[1];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  std::string_view usage = valueUsage(letter);
  // A quoted word whose letter is no option is not refused; the parser then passes over it,
  // because it begins with a quote and not with a dash.
  if (usage.empty() && !isSwitch(letter) && letter != '?') return RunStop::goOn();
  hintSingleQuotedOption(host, typed, *option, !usage.empty());
  // Mirrors takeUploader, which leaves out the line with the input as well.
  if (letter == 'U') {
    writeColouredLine(host.console, kUsageU);
  } else if (!usage.empty()) {
    writeLines(host, {usage, "`03You input: " + PString<84>(typed)});
  }
  return RunStop::refused(ExitCode::kRefused);
}

}  // namespace

// Expects a dash or slash, the letter and the value in double quotes. For -B"SYSOP", nine
// characters, the value starts at index 3 and is 9 - 4 = 5 long. An empty pair of quotes gives an
// empty value, not none.
std::optional<PString<84>> extractOptionValue(Host& host, std::string_view parameter) {
  PString<84> p(parameter);
  // Below four characters there is no room for both quotes. The check also keeps p[2] within the
  // text and the length below from wrapping, since in -B" one quote would pass for both. No error
  // line is written in this case.
  if (p.size() < 4) return std::nullopt;
  if (p[2] == '"' && p.back() == '"') return p.substr(3, p.size() - 4);
  writeColouredLine(host.console, "`0CERROR: `0BInvalid argument format encountered");
  return std::nullopt;
}

// Takes the path with or without one closing separator: "C:\TEMP\" is looked up as "C:\TEMP".
bool directoryExists(Host& host, std::string_view path) {
  std::string_view dir = path;
  if (!dir.empty() && isPathSeparator(dir.back())) dir.remove_suffix(1);
  // DOS's change of directory refuses an empty path, so a lone "\" is no directory.
  if (dir.empty()) return false;
  return host.files.isDirectory(dir);
}

// Finds the area by name whatever its case, as both sides are put in capitals, and stores its
// index in options. An index file that is missing, one that cannot be read and a name not found
// each end the run in their own way.
RunStop lookupAreaByName(Host& host, RunOptions& options, const HostConfig& config,
                         std::string_view name) {
  // The file name is joined on directly, so dataDir has to end with its separator.
  Text indexPath = config.dataDir + "FAREAS.IDX";
  if (!fileExists(host.files, indexPath)) {
    writeColouredLine(host.console, "`03Error. . .  Cannot locate or access FAREAS.IDX");
    return RunStop::refused(ExitCode::kAreaIndex);
  }
  Text wanted = upperCaseText(name);
  std::optional<AreaIndexRecord> found;
  Status status = findAreaIndexRecord(
      host.files, indexPath,
      [&](const AreaIndexRecord& record) { return upperCaseText(record.name) == wanted; }, &found);
  if (!status.ok()) return RunStop::onFailure(status);
  // -1 also means that no single area was chosen. Going on with it would toss every area instead
  // of the one asked for, so a record that holds -1 is refused like a name not found.
  options.singleArea = found ? found->areaIndex : std::int16_t{-1};
  if (options.singleArea == -1) {
    writeLines(host, {"`03ERROR. . .  The area you specified (" + PString<8>(name) +
                          ") cannot be found",
                      "`03in the Quorvane FAREAS.IDX.  Check area name, and/or re-compile",
                      "`03your index files.`07"});
    hintHeldAreaNames(host, indexPath.view());
    return RunStop::refused(ExitCode::kAreaIndex);
  }
  return RunStop::goOn();
}

// Help wins wherever it stands, since it returns at once while a version request is only
// remembered: "--version --help" gives kHelp. The words must match exactly, in small letters.
InformationRequest informationRequest(const std::vector<std::string>& parameters) {
  InformationRequest request = InformationRequest::kNone;
  for (const std::string& parameter : parameters) {
    if (parameter == "--help") return InformationRequest::kHelp;
    if (parameter == "--version") request = InformationRequest::kVersion;
  }
  return request;
}

// Goes through the words from left to right, so a repeated option with a plain value keeps its
// last one. The options need their defaults beforehand, because only what is typed gets changed.
RunStop parseCommandLine(Host& host, RunOptions& options, const HostConfig& config) {
  std::vector<std::string> parameters = host.environment.parameters();
  for (const std::string& typed : parameters) {
    // Has to come before the check for a dash or slash: a word still in single quotes begins with
    // the quote and would be skipped there without a message.
    if (RunStop quoted = refuseSingleQuoted(host, typed); quoted.stopped) return quoted;
    PString<84> parameter(typed);
    if (parameter.size() < 2 || (parameter[0] != '-' && parameter[0] != '/')) continue;
    char letter = parameter[1];
    // The distance between small and capital letters in ASCII: 'b', 98, becomes 'B', 66. In
    // "--help" the second dash lands here as the letter and matches no case.
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    RunStop stop = RunStop::goOn();
    switch (letter) {
      case '?': return showUsage(host);
      case 'A': stop = takeAltListDir(host, options, parameter); break;
      case 'B': stop = takeSingleArea(host, options, config, parameter); break;
      case 'C': options.useCdRomAreas = 1; break;
      // The switches that store 0 turn off something that is otherwise on, so they have an effect
      // only while the defaults of those options are not 0.
      case 'D': options.purgeLists = 0; break;
      case 'E': stop = takeSwapType(host, options, parameter); break;
      case 'F': options.useArchiveDesc = 0; break;
      case 'H': options.writeShortMsg = 0; break;
      case 'I': options.ignoreExtDesc = 1; break;
      case 'K': options.normalizeCase = 1; break;
      case 'L': options.importMissing = 0; break;
      case 'M': stop = takeDupeDir(host, options, parameter); break;
      case 'N': options.dryRun = 1; break;
      case 'O': options.refreshExisting = 1; break;
      case 'P': stop = takeDefaultFlags(host, options, parameter); break;
      case 'R': options.keepColourCodes = 0; break;
      case 'S': options.keepHighAscii = 0; break;
      case 'T': options.loggingOn = 1; break;
      case 'U': stop = takeUploader(host, options, parameter); break;
      case 'V': options.moveDupes = 0; break;
      case 'W': options.checkCdLabels = 0; break;
      case 'X': options.wrapLongLines = 1; break;
      case 'Z':
        options.directVideo = false;
        // Told to the console at once, so that the messages about later words are already written
        // in the chosen way.
        host.console.setDirectVideo(false);
        break;
      default: break;
    }
    if (stop.stopped) return stop;
    // A switch is read by its first letter alone: "-CD" sets what C stands for and does nothing
    // for D, which is what the hint is for.
    if (isSwitch(letter)) hintFurtherLetters(host, parameter);
  }
  // A bare "?" counts only as the first word. The loop has passed over it as too short, and a
  // refusal found there comes before this screen.
  if ((!parameters.empty() && parameters.front() == "?") || parameters.size() > kMaxParameters) {
    return showUsage(host);
  }
  // Waits for the end of the loop because -A may stand before the -B that makes it valid.
  if (options.singleArea == -1 && options.hasAltListDir()) {
    writeLines(host, {"`03You cannot use an alternative files.bb? pathspec and preform a",
                      "`03global toss.  You can only use the alternative files.bb? path",
                      "`03when you specify a base to toss using the /B\"???\" argument.`07"});
    return RunStop::refused(ExitCode::kInvalidSetting);
  }
  return RunStop::goOn();
}
