/*
 * Turns a line-based text description into a directory tree laid out as a BBS installation, with
 * data files, area directories, file lists and archives. buildSampleTree reads the description
 * line by line: files, lists and archives are written at once into the area named last, while
 * settings, areas, index entries and archiver records gather in a Builder. writeInstallation
 * encodes that Builder into the binary data files after the last line has parsed, so a description
 * that fails halfway leaves its files behind but gets no new CONFIG.QV. Archives come from an
 * installed program run in a scratch directory, from libarchive, or from the byte-by-byte writer.
 */
#include "testkit/sample_tree.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "testkit/raw_archives.h"
#include "records/archiver_record.h"
#include "records/area_index_record.h"
#include "testkit/child_run.h"
#include "testkit/zip_writer.h"
#include "records/host_config.h"
#include "records/file_index_record.h"
#include "records/area_record.h"
#include "host/dos_names.h"

namespace fs = std::filesystem;

namespace {

// The directories are relative to the tree's root, with '/' between the parts. An area's position
// in Builder::areas becomes its number in FAREAS.IDX, so the order of the area lines matters.
struct SampleArea {
  std::string shortName = {};
  std::string longName = {};
  std::string dirRel = {};
  std::string baseName = {};
  std::string baseDirRel = {};
  bool cdrom = false;
  std::string label = {};
};

// The name is stored as it will be encoded: index lines pad it first, and genindex builds names
// that already fill twelve characters.
struct SampleIndexEntry {
  std::string name = {};
  std::int16_t area = 0;
};

// What the description has asked for so far. The defaults hold for whatever it does not mention,
// and a later config line changes just the options it gives.
struct Builder {
  fs::path root = {};
  // An area without basedir= takes this value as it stands when the area line is read, so a config
  // line with data= has to come before it.
  std::string dataRel = "DATA/";
  std::string logsRel = "LOGS/";
  std::uint8_t swap = 0;
  std::uint8_t pointMode = 0;
  std::uint16_t kbPerBlock = 0;
  std::uint16_t pointsPerBlock = 0;
  // Unset, directories are written as host paths; set, as DOS paths on this drive.
  std::optional<char> drive = {};
  bool shortMsg = false;
  std::vector<SampleArea> areas = {};
  std::vector<SampleIndexEntry> index = {};
  // Goes into the index header's area field and counts the header record too. Unset, it is written
  // as 1, the header alone.
  std::optional<std::int16_t> sortedCount = {};
  // Set by index, indexsorted and genindex alike, so indexsorted without entries still yields a
  // FILES.IDX that holds just the header.
  bool wantIndex = false;
  // With no archiver lines the file is still written, empty; noarchivedat leaves it out.
  bool archiveDat = true;
  std::vector<ArchiverRecord> archivers = {};
};

// Splits a line at spaces and tabs. A quote or '#' has its special meaning only where a token
// begins: a#b stays one token, and label="MY CD" becomes two, label="MY and CD". The line file
// A.TXT "two words" gives three tokens, the last without its quotes.
std::vector<std::string> tokenize(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    std::string token;
    if (line[i] == '"') {
      std::size_t end = line.find('"', i + 1);
      // Without a closing quote the token runs to the end of the line; i then lands one past the
      // size, which also ends the loop.
      if (end == std::string::npos) end = line.size();
      token = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') token += line[i++];
    }
    tokens.push_back(token);
  }
  return tokens;
}

// "\xHH" in a list line stands for that byte, so lists can hold any byte.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound makes sure two characters follow the x: for \x41 alone, four characters long, 0 +
    // 3 < 4 holds. An escape that is cut short or not hexadecimal is copied as it stands.
    if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size()) {
      std::string hex = text.substr(i + 2, 2);
      if (hex.size() == 2 && std::isxdigit(static_cast<unsigned char>(hex[0])) &&
          std::isxdigit(static_cast<unsigned char>(hex[1]))) {
        out += static_cast<char>(std::stoi(hex, nullptr, 16));
        // Three steps here and one from the loop pass the four characters of the escape.
        i += 3;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The first token that starts with key= wins. An empty value, as in label=, is returned as an
// empty string, while a missing key gives nullopt, so value_or fills in the default just for the
// latter.
std::optional<std::string> option(const std::vector<std::string>& tokens, const std::string& key) {
  for (const std::string& token : tokens) {
    if (token.rfind(key + "=", 0) == 0) return token.substr(key.size() + 1);
  }
  return std::nullopt;
}

bool hasFlag(const std::vector<std::string>& tokens, const std::string& flag) {
  for (const std::string& token : tokens) {
    if (token == flag) return true;
  }
  return false;
}

// The directory text as the BBS's files hold it: DOS form on the drive, or a host path.
std::string directoryText(const Builder& b, const std::string& rel) {
  // With drive C, FILES/GEN/ becomes C:\FILES\GEN\, and an empty rel gives the root, C:\.
  if (b.drive) {
    std::string text = std::string(1, *b.drive) + ":\\";
    for (char c : rel) text += (c == '/') ? '\\' : c;
    if (text.back() != '\\') text += '\\';
    return text;
  }
  // The host's own separators throughout, so that a directory ends in one separator only.
  std::string text = (b.root / rel).lexically_normal().string();
  const char separator = static_cast<char>(fs::path::preferred_separator);
  if (text.back() != separator) text += separator;
  return text;
}

// A whole decimal number (an optional '-' first); false for anything else.
template <typename Number>
bool parseNumber(const std::string& text, Number* value) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, *value);
  // from_chars stops at the first character it cannot use, so at == end is what rejects 12x. A
  // number too large for the type is an error as well, such as 300 for an 8-bit field. The target
  // may have been overwritten even when this returns false.
  return error == std::errc() && at == end && !text.empty();
}

// Replaces the file and makes its parent directories first. A stream that failed to open stays
// failed through write, so the one test at the end covers both steps.
bool writeBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Reads a stamp such as 1996-06-07T12:00:00 as local time and makes it the file's modification
// time. False means the text did not fit or the time could not be set.
bool setDate(const fs::path& path, const std::string& stamp) {
  std::tm tm = {};
  std::istringstream in(stamp);
  char d1 = 0, d2 = 0, t = 0, c1 = 0, c2 = 0;
  in >> tm.tm_year >> d1 >> tm.tm_mon >> d2 >> tm.tm_mday >> t >> tm.tm_hour >> c1 >> tm.tm_min >>
      c2 >> tm.tm_sec;
  if (!in || d1 != '-' || d2 != '-' || t != 'T') return false;
  // std::tm counts years from 1900 and months from 0, so 1996-06 becomes 96 and 5.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // A negative value lets mktime work out whether daylight saving time applied on that date.
  tm.tm_isdst = -1;
  std::time_t when = std::mktime(&tm);
  auto sys = std::chrono::system_clock::from_time_t(when);
  std::error_code error;
  fs::last_write_time(path, std::chrono::file_clock::from_sys(sys), error);
  return !error;
}

std::string paddedName(const std::string& name) {
  PString<12> text(name);
  padFileName(text);
  return text.str();
}

// Joins fixed-size records without separators, so record i starts at byte i * Size. Size cannot be
// deduced from the arguments and has to be named by the caller.
template <typename Record, std::size_t Size, typename Encode>
std::string encodeAll(const std::vector<Record>& records, Encode encode) {
  std::string bytes;
  for (const Record& record : records) {
    // A fresh zeroed buffer for each record keeps bytes that the encoder leaves alone from
    // carrying over from the record before.
    std::array<std::uint8_t, Size> buffer = {};
    encode(record, buffer);
    bytes.append(reinterpret_cast<const char*>(buffer.data()), buffer.size());
  }
  return bytes;
}

// Writes the data files from the finished Builder. It relies on the order of b.areas for the area
// numbers and reports failure through *error. The std::filesystem calls used here throw instead
// when a directory cannot be made.
bool writeInstallation(const Builder& b, std::string* error) {
  fs::path data = b.root / b.dataRel;
  fs::create_directories(data);
  fs::create_directories(b.root / b.logsRel);

  HostConfig config;
  config.dataDir = directoryText(b, b.dataRel);
  config.logDir = directoryText(b, b.logsRel);
  config.swapLocation = b.swap;
  config.pointMode = b.pointMode;
  config.kbPerPointBlock = b.kbPerBlock;
  config.pointsPerBlock = b.pointsPerBlock;
  auto configBytes = encodeHostConfig(config);
  if (!writeBytes(data / "CONFIG.QV",
                  std::string(reinterpret_cast<const char*>(configBytes.data()), configBytes.size()))) {
    *error = "cannot write CONFIG.QV";
    return false;
  }

  std::vector<AreaRecord> areaRecords;
  std::vector<AreaIndexRecord> indexRecords;
  for (std::size_t i = 0; i < b.areas.size(); ++i) {
    const SampleArea& area = b.areas[i];
    AreaRecord record;
    record.areaName = area.longName;
    record.baseName = area.baseName;
    record.fileDir = directoryText(b, area.dirRel);
    record.areaFlags = area.cdrom ? AreaRecord::kCdRomFlag : 0;
    record.cdLabel = area.label;
    record.baseDir = directoryText(b, area.baseDirRel);
    areaRecords.push_back(record);
    // The index pairs the short name with the area's place in FAREAS.DAT, counted from 0: the
    // third area line gets 2.
    indexRecords.push_back(AreaIndexRecord{area.shortName, static_cast<std::int16_t>(i)});
    // Made here as well, so that an area without files still has the directories its record names.
    fs::create_directories(b.root / area.dirRel);
    fs::create_directories(b.root / area.baseDirRel);
  }
  bool written =
      writeBytes(data / "FAREAS.DAT",
                 encodeAll<AreaRecord, AreaRecord::kSize>(areaRecords, encodeAreaRecord)) &&
      writeBytes(data / "FAREAS.IDX", encodeAll<AreaIndexRecord, AreaIndexRecord::kSize>(
                                          indexRecords, encodeAreaIndexRecord));

  if (b.wantIndex) {
    std::vector<FileIndexRecord> records;
    // The first record is a header: its name stays at the default and its area field carries the
    // sorted count.
    FileIndexRecord header;
    header.areaIndex = b.sortedCount.value_or(1);
    records.push_back(header);
    for (const SampleIndexEntry& entry : b.index) {
      FileIndexRecord record;
      record.name = entry.name;
      record.areaIndex = entry.area;
      records.push_back(record);
    }
    // After a first failure the later files are not attempted, and one message at the end stands
    // for them.
    written = written && writeBytes(data / "FILES.IDX",
                                    encodeAll<FileIndexRecord, FileIndexRecord::kSize>(
                                        records, encodeFileIndexRecord));
  }
  if (b.archiveDat) {
    written = written && writeBytes(data / "ARCHIVE.DAT",
                                    encodeAll<ArchiverRecord, ArchiverRecord::kSize>(
                                        b.archivers, encodeArchiverRecord));
  }
  // The file has no content, so its presence is all it can tell.
  if (b.shortMsg) written = written && writeBytes(data / "SHORTMSG.DAT", "");
  if (!written) *error = "cannot write the data files in " + data.string();
  return written;
}

// The lines up to the terminator, unescaped and each ended with lineEnd (CR LF unless
// given); false when the description ends first.
bool readTextBlock(std::istream& in, int& lineNo, const std::string& terminator,
                   std::string* text, const std::string& lineEnd = "\r\n") {
  std::string line;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The comparison comes before unescaping and takes the whole line, so an indented terminator
    // is text. A list can hold the line endlist itself when it is written \x65ndlist.
    if (line == terminator) return true;
    *text += unescape(line) + lineEnd;
  }
  return false;
}

// A list's line end from its eol= word: crlf (the default), lf, cr, or none (the lines
// joined as they are, so \x0D and \x0A escapes give any mix).
std::optional<std::string> listLineEnd(const std::vector<std::string>& tokens) {
  std::string eol = option(tokens, "eol").value_or("crlf");
  if (eol == "crlf") return "\r\n";
  if (eol == "lf") return "\n";
  if (eol == "cr") return "\r";
  if (eol == "none") return "";
  // An unknown word gives nullopt and fails the line, which keeps it apart from the empty string
  // that none stands for.
  return std::nullopt;
}

// The program's installed file, or the bare name.
std::string findProgram(const std::string& name) {
  std::string installed = installedProgram(name);
  // execve does not search PATH, so a bare name ordinarily ends in exit code 127, and makeArchive
  // then reports that the tool failed.
  return installed.empty() ? name : installed;
}

// The first part of each path, in the order they first come: what lha and 7z are given,
// as both take in a directory with all it holds.
std::vector<std::string> topLevelNames(const std::vector<std::string>& dirs,
                                       const std::vector<std::pair<std::string, std::string>>& members) {
  std::vector<std::string> names;
  auto add = [&names](const std::string& path) {
    // SUB/A.TXT and SUB/B.TXT both give SUB, which is added once. Without a '/', find returns npos
    // and substr keeps the whole name.
    std::string top = path.substr(0, path.find('/'));
    if (std::find(names.begin(), names.end(), top) == names.end()) names.push_back(top);
  };
  for (const std::string& dir : dirs) add(dir);
  for (const auto& member : members) add(member.first);
  return names;
}

// Makes a real archive with Debian's zip, arj, arc, lha or 7z from members laid out in a
// scratch directory beside it; false with *error set when that fails.
// What an archive line and its members ask of Debian's program beyond the members: a
// password (zip, arj, 7z), 7z's encrypted names and packing method, members stored with
// one bit of their data turned over (so their CRC does not match), and members renamed
// once in the archive (7z: two of one name).
struct ArchiveAsks {
  std::string password = {};
  bool encryptedNames = false;  // 7z
  std::string method = {};      // 7z's -m0
  // Naming a member here also makes the whole archive stored without compression, as damageMembers
  // has to find the member's bytes unchanged.
  std::vector<std::string> damaged = {};
  std::vector<std::pair<std::string, std::string>> renamed = {};
};

// Turns over the lowest bit of the first byte of each damaged member's bytes where the
// archive holds them as they are.
bool damageMembers(const fs::path& archive, const ArchiveAsks& asks,
                   const std::vector<std::pair<std::string, std::string>>& members,
                   std::string* error) {
  if (asks.damaged.empty()) return true;
  std::ifstream in(archive, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (const std::string& name : asks.damaged) {
    auto found = std::find_if(members.begin(), members.end(),
                              [&name](const auto& one) { return one.first == name; });
    // The first place where the content occurs is taken, so a damaged member's text must not also
    // appear earlier in the archive. An empty member has no bit to turn and counts as not found.
    std::size_t at = found == members.end() || found->second.empty()
                         ? std::string::npos
                         : bytes.find(found->second);
    if (at == std::string::npos) {
      *error = "the bytes of " + name + " are not stored as they are";
      return false;
    }
    // The length stays the same, so offsets in the archive still hold, while the checksum recorded
    // for the member no longer fits: a leading 'a' (0x61) becomes 0x60.
    bytes[at] = static_cast<char>(bytes[at] ^ 1);
  }
  return writeBytes(archive, bytes);
}

// Tries the two ways that need no installed program first, then lays the members out in a staging
// directory and runs the tool there. The steps build one argument list: options, archive, then
// names in the order the tool shall store them. Damage comes last, since the tool must have
// recorded the checksum of the sound bytes. The archive path has to be absolute because the child
// runs in another directory.
bool makeArchive(const fs::path& archive, const std::string& tool, const ArchiveAsks& asks,
                 const std::vector<std::pair<std::string, std::string>>& members,
                 const std::vector<std::pair<std::string, std::string>>& links,
                 const std::vector<std::string>& dirs, std::string* error) {
  const std::string& password = asks.password;
  const bool store = !asks.damaged.empty();
  // Where no zip program is installed, libarchive writes the archive in the process.
  if (tool == "zip" && password.empty() && !store && installedProgram("zip").empty()) {
    fs::remove(archive);
    return writeZipArchive(archive.string(), dirs, members, error, links);
  }
  // Where no arj program is installed (Windows), the archive is written byte by byte.
  if (tool == "arj" && password.empty() && !store && links.empty() && dirs.empty() &&
      installedProgram("arj").empty()) {
    std::vector<RawMember> stored;
    for (const auto& member : members) stored.push_back(RawMember{member.first, member.second});
    if (!writeBytes(archive, rawArchive(RawFormat::kArj, dirs, stored))) {
      *error = "cannot write " + archive.string();
      return false;
    }
    return true;
  }
  // The name derives from the archive's, and a directory left by an earlier run is cleared, since
  // lha and 7z would take in whatever a named directory holds.
  fs::path staging = archive.parent_path() / (".mldsample-" + archive.filename().string());
  fs::remove_all(staging);
  fs::create_directories(staging);
  ChildRunRequest request;
  // The child's environment is just what the request lists, so PATH has to be given here.
  request.environment["PATH"] = "/usr/local/bin:/usr/bin:/bin";
  // Members are passed as paths relative to the staging directory, and those become their names in
  // the archive.
  request.workingDirectory = staging.string();
  if (tool == "zip") {
    request.program = findProgram("zip");
    // -y stores symbolic links as links; without it zip would follow them and store the target's
    // content.
    request.arguments = {"-q", "-X", "-y"};
    if (!password.empty()) request.arguments.insert(request.arguments.end(), {"-P", password});
    if (store) request.arguments.push_back("-0");
    request.arguments.push_back(archive.string());
  } else if (tool == "lha" || tool == "7z") {
    request.program = findProgram(tool);
    // The z in az makes lha store the members uncompressed, as -0, -mx0 and -m0 do for the other
    // tools.
    request.arguments = tool == "lha" ? std::vector<std::string>{store ? "az" : "a", archive.string()}
                                      : std::vector<std::string>{"a", "-bd", "-y"};
    if (tool == "7z") {
      if (!password.empty()) request.arguments.push_back("-p" + password);
      // This encrypts the archive's header too, so the names cannot be listed without the
      // password.
      if (asks.encryptedNames) request.arguments.push_back("-mhe=on");
      if (store) request.arguments.push_back("-mx0");
      if (!asks.method.empty()) request.arguments.push_back("-m0=" + asks.method);
      request.arguments.push_back(archive.string());
    }
    if (!links.empty()) {
      *error = tool + " stores no links here";
      return false;
    }
  } else if (tool == "arj") {
    request.program = findProgram("arj");
    request.arguments = {"a", "-y"};
    if (!password.empty()) request.arguments.push_back("-g" + password);
    if (store) request.arguments.push_back("-m0");
    request.arguments.push_back(archive.string());
    if (!links.empty() || !dirs.empty()) {
      *error = "arj stores no links or directories here";
      return false;
    }
  } else if (tool == "arc") {
    request.program = findProgram("arc");
    request.arguments = {"a", archive.string()};
    if (!links.empty() || !dirs.empty()) {
      *error = "arc stores no links or directories";
      return false;
    }
  } else {
    *error = "archive NAME zip|arj|arc|lha|7z|rawzip|zoo|rar|rawarc|rawarj";
    return false;
  }
  const bool recursive = tool == "lha" || tool == "7z";
  // Named on their own, without -r, directories become entries of their own, ahead of
  // what is inside them.
  for (const std::string& name : dirs) {
    std::error_code dirError;
    fs::create_directories(staging / name, dirError);
    if (dirError) {
      *error = "cannot make directory " + name;
      return false;
    }
    if (!recursive) request.arguments.push_back(name);
  }
  for (const auto& [name, bytes] : members) {
    if (!writeBytes(staging / name, bytes)) {
      *error = "cannot write member " + name;
      return false;
    }
    if (!recursive) request.arguments.push_back(name);
  }
  if (recursive) {
    for (const std::string& name : topLevelNames(dirs, members)) request.arguments.push_back(name);
  }
  for (const auto& [name, target] : links) {
    std::error_code linkError;
    // The target need not exist, so a link that points nowhere can be made. Just zip gets this far
    // with links; the other tools were turned down above.
    fs::create_symlink(target, staging / name, linkError);
    if (linkError) {
      *error = "cannot make link " + name;
      return false;
    }
    request.arguments.push_back(name);
  }
  // These tools add to an archive that already exists, so an old one would keep its former
  // members.
  fs::remove(archive);
  ChildRunResult made = runChild(request);
  // Two members of one name cannot lie side by side in the staging directory, so they are packed
  // under different names and one is renamed afterwards by a second run.
  if (made.started && made.exitCode == 0 && !asks.renamed.empty()) {
    ChildRunRequest rename = request;
    rename.arguments = {"rn", "-bd", "-y", archive.string()};
    for (const auto& [from, to] : asks.renamed) rename.arguments.insert(rename.arguments.end(), {from, to});
    // Renaming is done for 7z alone; with another tool a default result takes the place of the
    // successful run and leads to the failure below.
    made = tool == "7z" ? runChild(rename) : ChildRunResult{};
  }
  fs::remove_all(staging);
  // An exit code of 0 is not taken as enough: the archive must also be there.
  if (!made.started || made.exitCode != 0 || !fs::exists(archive)) {
    *error = tool + " failed (is it installed?): " + made.standardError;
    return false;
  }
  return damageMembers(archive, asks, members, error);
}

}  // namespace

std::string generatedListName(std::string_view prefix, std::size_t number) {
  // Eight characters at most before the extension: three of the prefix and five digits
  // up to 100,000, then two of the prefix and six digits.
  char name[32];
  // With the prefix GEN, 7 gives GEN00007.ZIP, 100000 gives GEN00000.ZIP, a name that smaller
  // numbers counted from 1 leave free, and 100001 gives GE100001.ZIP.
  if (number <= 100000) {
    std::snprintf(name, sizeof name, "%.3s%05zu.ZIP", std::string(prefix).c_str(), number % 100000);
  } else {
    std::snprintf(name, sizeof name, "%.2s%06zu.ZIP", std::string(prefix).c_str(), number % 1000000);
  }
  return name;
}

// Blocks such as list and archive read their own lines from the same stream and advance the same
// line number, so errors after them still point to the right line. On a syntax error it returns at
// once; ok is set after the data files are written.
SampleTreeResult buildSampleTree(const std::string& description, const fs::path& root) {
  SampleTreeResult result;
  Builder b;
  // Made absolute because the archive programs run with another working directory.
  b.root = fs::absolute(root);
  fs::create_directories(b.root);

  std::istringstream in(description);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    result.error = "line " + std::to_string(lineNo) + ": " + what;
    return result;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> tokens = tokenize(line);
    if (tokens.empty()) continue;
    const std::string& word = tokens[0];
    if (word == "config") {
      if (auto v = option(tokens, "data")) b.dataRel = *v;
      if (auto v = option(tokens, "logs")) b.logsRel = *v;
      if (auto v = option(tokens, "swap")) {
        // The target is 8 bits wide, so 256 is refused just as text is.
        if (!parseNumber(*v, &b.swap)) return fail("swap=NUMBER");
      }
      if (auto v = option(tokens, "points")) {
        unsigned mode = 0, kb = 0, per = 0;
        if (std::sscanf(v->c_str(), "%u,%u,%u", &mode, &kb, &per) != 3) return fail("points=MODE,KB,PTS");
        b.pointMode = static_cast<std::uint8_t>(mode);
        b.kbPerBlock = static_cast<std::uint16_t>(kb);
        b.pointsPerBlock = static_cast<std::uint16_t>(per);
      }
    } else if (word == "drive") {
      if (tokens.size() < 2 || tokens[1].size() != 1) return fail("drive LETTER");
      // The letter is used when writeInstallation makes the directory texts, so this line may
      // stand anywhere in the description.
      b.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(tokens[1][0])));
    } else if (word == "shortmsg") {
      b.shortMsg = true;
    } else if (word == "area") {
      if (tokens.size() < 3) return fail("area SHORT \"Long name\" dir=DIR/");
      SampleArea area;
      area.shortName = tokens[1];
      area.longName = tokens[2];
      // For area GEN "General files" the defaults are the directory FILES/GEN/, the base name GEN
      // and the current data directory as base directory.
      area.dirRel = option(tokens, "dir").value_or("FILES/" + tokens[1] + "/");
      area.baseName = option(tokens, "base").value_or(tokens[1]);
      area.baseDirRel = option(tokens, "basedir").value_or(b.dataRel);
      area.cdrom = hasFlag(tokens, "cdrom");
      area.label = option(tokens, "label").value_or("");
      b.areas.push_back(area);
    } else if (word == "file" || word == "genlist" || word == "list") {
      if (b.areas.empty()) return fail("'" + word + "' before any area");
      fs::path dir = b.root / b.areas.back().dirRel;
      if (word == "file") {
        if (tokens.size() < 3) return fail("file NAME SIZE|\"text\"");
        std::string content;
        // tokenize has dropped the quotes, so the raw line decides: file A.TXT "123" holds those
        // three characters, file A.TXT 123 holds 123 times x.
        bool quoted = line.find('"') != std::string::npos;
        if (quoted) {
          content = unescape(tokens[2]);
        } else {
          std::size_t sizeBytes = 0;
          if (!parseNumber(tokens[2], &sizeBytes)) return fail("file NAME SIZE|\"text\"");
          content.assign(sizeBytes, 'x');
        }
        fs::path path = dir / tokens[1];
        if (!writeBytes(path, content)) return fail("cannot write " + path.string());
        // Set after the content, since writing would move the time on; the read-only permission
        // follows last, when nothing more has to be written.
        if (auto date = option(tokens, "date")) {
          if (!setDate(path, *date)) return fail("date=YYYY-MM-DDTHH:MM:SS");
        }
        if (hasFlag(tokens, "readonly")) {
          fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
      } else if (word == "genlist") {
        if (tokens.size() < 4) return fail("genlist LISTNAME COUNT PREFIX");
        std::size_t count = 0;
        if (!parseNumber(tokens[2], &count)) return fail("genlist LISTNAME COUNT PREFIX");
        std::string list;
        for (std::size_t i = 1; i <= count; ++i) {
          std::string name = generatedListName(tokens[3], i);
          list += name + "  Generated file number " + std::to_string(i) + "\r\n";
          list += "  | second line of file " + std::to_string(i) + "\r\n";
          // Sizes run from 100 to 149 and repeat every 50 files: file 7 has 107 bytes, file 50 has
          // 100.
          if (!writeBytes(dir / name, std::string(100 + i % 50, 'g'))) {
            return fail("cannot write " + (dir / name).string());
          }
        }
        if (!writeBytes(dir / tokens[1], list)) return fail("cannot write " + tokens[1]);
      } else {
        std::optional<std::string> lineEnd = listLineEnd(tokens);
        if (tokens.size() < 2 || !lineEnd) return fail("list LISTNAME [eol=crlf|lf|cr|none]");
        std::string list;
        if (!readTextBlock(in, lineNo, "endlist", &list, *lineEnd)) {
          return fail("list without endlist");
        }
        if (!writeBytes(dir / tokens[1], list)) return fail("cannot write " + tokens[1]);
      }
    } else if (word == "archiver") {
      std::size_t colon = line.find(" : ");
      if (tokens.size() < 2 || colon == std::string::npos) {
        return fail("archiver EXT [inactive] : COMMAND");
      }
      ArchiverRecord record;
      record.active = hasFlag(tokens, "inactive") ? 0 : ArchiverRecord::kActive;
      record.extension = tokens[1];
      // Taken from the raw line after the first " : " and not from the tokens, so quotes and
      // repeated spaces reach the record unchanged.
      record.commandText = line.substr(colon + 3);
      b.archivers.push_back(record);
    } else if (word == "noarchivedat") {
      b.archiveDat = false;
    } else if (word == "archive") {
      if (b.areas.empty()) return fail("'archive' before any area");
      if (tokens.size() < 3) return fail("archive NAME zip|arj|arc");
      // members, methods and wrongCrcs run in parallel: entry i of each describes the same member,
      // and the raw writer below depends on that.
      std::vector<std::pair<std::string, std::string>> members;
      std::vector<int> methods;
      std::vector<bool> wrongCrcs;
      std::vector<std::pair<std::string, std::string>> links;
      std::vector<std::string> dirs;
      ArchiveAsks asks;
      asks.password = option(tokens, "password").value_or("");
      asks.encryptedNames = option(tokens, "names").value_or("") == "encrypted";
      asks.method = option(tokens, "packing").value_or("");
      bool closed = false;
      // The loop reuses line, but tokens holds copies, so tokens[1] and tokens[2] still name the
      // archive and its tool afterwards.
      while (!closed && std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> inner = tokenize(line);
        if (inner.empty()) continue;
        if (inner[0] == "endarchive") {
          closed = true;
        } else if (inner[0] == "link" && inner.size() >= 3) {
          links.emplace_back(inner[1], inner[2]);
        } else if (inner[0] == "dir" && inner.size() >= 2) {
          dirs.push_back(inner[1]);
        } else if (inner[0] == "member" && inner.size() >= 2) {
          bool noEol = hasFlag(inner, "noeol");
          std::string eol = option(inner, "eol").value_or("crlf");
          // Unlike a list line, a member takes any other eol word as crlf.
          const std::string lineEnd = eol == "lf" ? "\n" : eol == "cr" ? "\r" : "\r\n";
          std::string method = option(inner, "method").value_or("0");
          wrongCrcs.push_back(hasFlag(inner, "wrongcrc"));
          int methodNumber = 0;
          if (method == "shrink") {
            methodNumber = 1;
          } else if (!parseNumber(method, &methodNumber)) {
            return fail("member NAME method=shrink|NUMBER");
          }
          std::string bytes;
          if (!readTextBlock(in, lineNo, "endmember", &bytes, lineEnd)) {
            return fail("member without endmember");
          }
          // Drops the line end that readTextBlock added to the last line, so abc with CR LF
          // becomes abc. The size check covers a member without lines.
          if (noEol && bytes.size() >= lineEnd.size()) bytes.resize(bytes.size() - lineEnd.size());
          members.emplace_back(inner[1], bytes);
          methods.push_back(methodNumber);
          // The one flag is kept in two places: the raw writers read wrongCrcs, while makeArchive
          // damages the members named in asks.
          if (wrongCrcs.back()) asks.damaged.push_back(inner[1]);
          if (auto to = option(inner, "rename")) asks.renamed.emplace_back(inner[1], *to);
        } else {
          return fail("inside an archive: member NAME, link NAME TARGET, dir NAME or endarchive");
        }
      }
      if (!closed) return fail("archive without endarchive");
      fs::path archive = b.root / b.areas.back().dirRel / tokens[1];
      fs::create_directories(archive.parent_path());
      std::string error;
      const std::string& tool = tokens[2];
      // These words are written byte by byte in this process. Other words go to makeArchive, which
      // also rejects the unknown ones.
      const std::pair<const char*, RawFormat> raw[] = {{"rawzip", RawFormat::kZip},
                                                       {"zoo", RawFormat::kZoo},
                                                       {"rar", RawFormat::kRar},
                                                       {"rawarc", RawFormat::kArc},
                                                       {"rawarj", RawFormat::kArj}};
      auto written = std::find_if(std::begin(raw), std::end(raw),
                                  [&tool](const auto& one) { return tool == one.first; });
      if (written != std::end(raw)) {
        if (!links.empty()) return fail(tool + " stores no links here");
        std::vector<RawMember> rawMembers;
        for (std::size_t i = 0; i < members.size(); ++i) {
          rawMembers.push_back(
              RawMember{members[i].first, members[i].second, methods[i], wrongCrcs[i]});
        }
        if (!writeBytes(archive, rawArchive(written->second, dirs, rawMembers))) {
          return fail("cannot write " + archive.string());
        }
      } else if (!makeArchive(archive, tool, asks, members, links, dirs, &error)) {
        return fail(error);
      }
    } else if (word == "index") {
      if (tokens.size() < 3) return fail("index NAME AREA");
      b.wantIndex = true;
      std::int16_t area = 0;
      if (!parseNumber(tokens[2], &area)) return fail("index NAME AREA");
      b.index.push_back(SampleIndexEntry{paddedName(tokens[1]), area});
    } else if (word == "indexsorted") {
      if (tokens.size() < 2) return fail("indexsorted N");
      b.wantIndex = true;
      std::int16_t sortedCount = 0;
      if (!parseNumber(tokens[1], &sortedCount)) return fail("indexsorted N");
      b.sortedCount = sortedCount;
    } else if (word == "genindex") {
      if (tokens.size() < 2) return fail("genindex COUNT");
      b.wantIndex = true;
      std::size_t count = 0;
      if (!parseNumber(tokens[1], &count)) return fail("genindex COUNT");
      // Tells whether the generated names will start the index; after earlier entries, nothing
      // here can say the whole is in order.
      std::size_t first = b.index.size();
      for (std::size_t i = 1; i <= count; ++i) {
        char name[16];
        // Zero padding makes the names rise in text order as the numbers do: I0000001.ZIP, then
        // I0000002.ZIP. With up to seven digits a name has twelve characters and needs no padding.
        std::snprintf(name, sizeof name, "I%07zu.ZIP", i);
        // The remainder spreads the entries over areas 0 to 6: entry 8 goes to area 1.
        b.index.push_back(SampleIndexEntry{name, static_cast<std::int16_t>(i % 7)});
      }
      // sortedCount is 16 bits: a larger generated index is sorted only as far as it holds.
      if (first == 0 && !b.sortedCount) {
        // The header record counts too: genindex 10 gives 11, and genindex 40000 gives 32767. A
        // count set earlier by indexsorted is kept, and a later one replaces this.
        b.sortedCount = static_cast<std::int16_t>(std::min<std::size_t>(count + 1, 32767));
      }
    } else {
      return fail("unknown word '" + word + "'");
    }
  }
  if (!writeInstallation(b, &result.error)) return result;
  result.ok = true;
  result.quorvane = (b.root / b.dataRel).lexically_normal().string();
  if (b.drive) result.mlddrives = std::string(1, *b.drive) + "=" + b.root.string();
  return result;
}
