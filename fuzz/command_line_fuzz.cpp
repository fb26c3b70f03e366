// The command line over any parameters. The first byte chooses the installation: bit 0
// gives it a FAREAS.IDX, bit 1 takes that file's bytes from the input (a 16-bit length and
// the bytes) instead of a fixed one. The rest is the parameters, separated by NUL bytes.
//
// Parsing never ends the process and never writes. When it stops the run, the code is one
// the program documents for a command line (1 usage or malformed value, 2 a bad -E or a
// missing directory, 3 the -B area not found), the option that calls for it is there, and
// a message is on the screen. When it goes on, there were at most 16 parameters and no
// usage request, every switch given is set and every other one is as it was, -E is 0 to 2,
// -B is the area FAREAS.IDX gives the last -B name, the directories exist and end in a
// separator, and the uploader fits its 36 characters with no '_' left.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_host.h"
#include "records/area_index_record.h"
#include "support/text_helpers.h"

namespace {

constexpr std::string_view kDataDir = "C:\\DATA\\";
constexpr std::string_view kTempDir = "C:\\TEMP\\";
const std::array<std::string_view, 4> kDirectories = {"C:\\INCOMING", "/bbs/in", "C:\\DUPES",
                                                     "/bbs/dupes"};

std::vector<std::uint8_t> fixedAreaIndex() {
  std::vector<std::uint8_t> bytes;
  const std::array<AreaIndexRecord, 4> records = {
      AreaIndexRecord{"SYSOP", 4}, AreaIndexRecord{"UPLOADS", 7}, AreaIndexRecord{"LONGNAME", 9},
      AreaIndexRecord{"GONE", -1}};
  for (const AreaIndexRecord& record : records) {
    std::array<std::uint8_t, AreaIndexRecord::kSize> buffer = {};
    encodeAreaIndexRecord(record, buffer);
    bytes.insert(bytes.end(), buffer.begin(), buffer.end());
  }
  return bytes;
}

// The option letter of a parameter as the parser sees it (cut to 84), or 0 for none.
char letterOf(std::string_view typed) {
  PString<84> parameter(typed);
  if (parameter.size() < 2 || (parameter[0] != '-' && parameter[0] != '/')) return 0;
  char letter = parameter[1];
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 32) : letter;
}

// The text between the quotes, as -B"NAME" holds it; nothing when malformed.
std::optional<std::string> quotedValue(std::string_view typed) {
  PString<84> parameter(typed);
  if (parameter.size() < 4 || parameter[2] != '"' || parameter.back() != '"') return std::nullopt;
  return std::string(parameter.view().substr(3, parameter.size() - 4));
}

// The area index of the first FAREAS.IDX record named `name` (cut to 8, any letter case).
std::int16_t areaNamed(std::span<const std::uint8_t> index, std::string_view name) {
  Text wanted = upperCaseText(PString<8>(name));
  for (std::size_t at = 0; at + AreaIndexRecord::kSize <= index.size();
       at += AreaIndexRecord::kSize) {
    AreaIndexRecord record = decodeAreaIndexRecord(index.subspan(at, AreaIndexRecord::kSize));
    if (upperCaseText(record.name) == wanted) return record.areaIndex;
  }
  return -1;
}

// A directory text the run may keep: it ends in a separator and names a directory the
// file system has (one of kDirectories, a directory its files lie in, a drive's root), in
// whatever letter case and with whichever slash it was given.
bool isDirectoryText(MemoryFileSystem& files, std::string_view dir) {
  if (dir.empty() || !isPathSeparator(dir.back())) return false;
  return files.isDirectory(dir);
}

// A switch and the option it sets: given, it holds `on`; not given, the default.
struct Switch {
  char letter;
  std::uint8_t RunOptions::*option;
  std::uint8_t on;
};

constexpr std::array<Switch, 15> kSwitches = {{
    {'C', &RunOptions::useCdRomAreas, 1},   {'D', &RunOptions::purgeLists, 0},
    {'F', &RunOptions::useArchiveDesc, 0},  {'H', &RunOptions::writeShortMsg, 0},
    {'I', &RunOptions::ignoreExtDesc, 1},   {'K', &RunOptions::normalizeCase, 1},
    {'L', &RunOptions::importMissing, 0},   {'N', &RunOptions::dryRun, 1},
    {'O', &RunOptions::refreshExisting, 1}, {'R', &RunOptions::keepColourCodes, 0},
    {'S', &RunOptions::keepHighAscii, 0},   {'T', &RunOptions::loggingOn, 1},
    {'V', &RunOptions::moveDupes, 0},       {'W', &RunOptions::checkCdLabels, 0},
    {'X', &RunOptions::wrapLongLines, 1},
}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::uint8_t mode = input.byte();
  FuzzHost fuzz;
  std::vector<std::uint8_t> index;
  if ((mode & 2) != 0) {
    std::span<const std::uint8_t> bytes = input.take(input.u16());
    index.assign(bytes.begin(), bytes.end());
  } else {
    index = fixedAreaIndex();
  }
  bool hasIndex = (mode & 1) != 0;
  if (hasIndex) fuzz.files.addFile(std::string(kDataDir) + "FAREAS.IDX", index);
  for (std::string_view dir : kDirectories) fuzz.files.directories.insert(std::string(dir));

  std::vector<std::string> parameters;
  while (!input.empty()) parameters.emplace_back(input.until(0));
  fuzz.environment.params = parameters;

  HostConfig config;
  config.dataDir = kDataDir;
  RunOptions options;
  options.tempDir = kTempDir;
  options.dupeDir = kTempDir;
  const RunOptions defaults = options;

  RunStop stop = parseCommandLine(fuzz.host, options, config);

  std::set<char> letters;
  std::optional<std::string> lastArea;
  for (const std::string& typed : parameters) {
    char letter = letterOf(typed);
    if (letter == 0) continue;
    letters.insert(letter);
    if (letter == 'B') lastArea = quotedValue(typed);
  }
  auto given = [&letters](char letter) { return letters.count(letter) != 0; };

  FUZZ_CHECK(fuzz.files.changes == 0);
  FUZZ_CHECK(fuzz.screen.cursorRow() >= 1 && fuzz.screen.cursorRow() <= 25);
  FUZZ_CHECK(fuzz.screen.cursorColumn() >= 1 && fuzz.screen.cursorColumn() <= 80);
  std::vector<std::string> lines = fuzz.screen.lines();
  for (const std::string& line : lines) FUZZ_CHECK(line.size() <= 80);

  if (stop.stopped) {
    // Only files are read, and reading them from memory cannot fail.
    FUZZ_CHECK(stop.failure.ok());
    FUZZ_CHECK(std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return !line.empty(); }));
    switch (stop.code) {
      case ExitCode::kRefused:
        FUZZ_CHECK(given('?') || given('A') || given('B') || given('E') || given('M') ||
                   given('P') || given('U') || parameters.size() > 16 ||
                   (!parameters.empty() && parameters.front() == "?"));
        break;
      case ExitCode::kInvalidSetting:
        FUZZ_CHECK(given('E') || given('A') || given('M'));
        break;
      case ExitCode::kAreaIndex:
        FUZZ_CHECK(given('B'));
        break;
      default:
        FUZZ_CHECK(false);
    }
    return 0;
  }

  FUZZ_CHECK(parameters.size() <= 16);
  FUZZ_CHECK(parameters.empty() || parameters.front() != "?");
  FUZZ_CHECK(!given('?'));
  for (const Switch& s : kSwitches) {
    FUZZ_CHECK(options.*s.option == (given(s.letter) ? s.on : defaults.*s.option));
  }
  FUZZ_CHECK(options.directVideo == !given('Z'));
  FUZZ_CHECK(fuzz.screen.directVideo == !given('Z'));
  for (std::uint8_t flag : {options.defaultFlagF, options.defaultFlagN, options.defaultFlagV}) {
    FUZZ_CHECK(flag == 0 || (flag == 1 && given('P')));
  }

  FUZZ_CHECK(options.swapType >= -1 && options.swapType <= 2);
  FUZZ_CHECK((options.swapType == -1) == !given('E'));

  if (given('B')) {
    FUZZ_CHECK(hasIndex && lastArea.has_value());
    FUZZ_CHECK(options.singleArea != -1);
    FUZZ_CHECK(options.singleArea == areaNamed(index, *lastArea));
  } else {
    FUZZ_CHECK(options.singleArea == -1);
  }

  FUZZ_CHECK(options.hasAltListDir() == given('A'));
  if (options.hasAltListDir()) {
    FUZZ_CHECK(isDirectoryText(fuzz.files, options.altListDir.view()));
    FUZZ_CHECK(options.singleArea != -1);
  }
  FUZZ_CHECK(options.dupeDir == defaults.dupeDir ||
             isDirectoryText(fuzz.files, options.dupeDir.view()));
  FUZZ_CHECK(options.dupeDir == defaults.dupeDir || given('M'));
  FUZZ_CHECK(options.tempDir == defaults.tempDir);
  FUZZ_CHECK(options.uploaderName.size() <= 36);
  FUZZ_CHECK(options.uploaderName.view().find('_') == std::string_view::npos);
  FUZZ_CHECK(options.uploaderName.empty() || given('U'));
  return 0;
}
