// The DOS archiver names of an ARCHIVE.DAT written for DOS, through the built program with
// real archives of every format they stand for: the description file found in any letter
// case at the archive's top level and nowhere else, a member the library cannot read
// handed to Debian's program or refused with the box and a hint, the description file's
// line ends, and the limits of the extraction in the process.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "testkit/zip_writer.h"
#include "tests/console_rows.h"
#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::string>;

// Every DOS name with the format it stands for and the program that writes a test archive.
struct Route {
  std::string extension = {};
  std::string dosName = {};
  std::string writer = {};  // the sample tool's archive kind
  bool directories = true;  // the format keeps paths
};

#if defined(_WIN32)
// The formats read in the process there whose archives the sample builder writes without
// Debian's programs (ARJ, ARC and ZOO have no reader on Windows: the box and a hint).
const Route kRoutes[] = {
    {"ZIP", "PKUNZIP.EXE -o", "zip", true},
    {"RAR", "RAR e -y", "rar", true},
};
#else
const Route kRoutes[] = {
    {"ZIP", "PKUNZIP.EXE -o", "zip", true}, {"ARJ", "ARJ e -y", "arj", true},
    {"LZH", "LHA e", "lha", true},          {"ARC", "PAK e", "rawarc", false},
    {"ZOO", "ZOO e", "zoo", true},          {"RAR", "RAR e -y", "rar", true},
    {"7Z", "7ZA e", "7z", true},
};
#endif
const std::string kNames[] = {"FILE_ID.DIZ", "file_id.diz", "File_Id.Diz"};

class DosArchiversTest : public InstallationTest {
 protected:
  std::vector<std::string> descriptions(const std::string& store) const {
    std::vector<std::string> out;
    for (const FileRecord& record : fileRecords(store)) out.push_back(record.description.str());
    return out;
  }

  std::vector<std::string> extLines(const std::string& relative, std::int32_t first) const {
    std::vector<ExtDescRecord> records = extDescRecords(relative);
    std::vector<std::string> out;
    for (std::int32_t at = first; at >= 0 && at < static_cast<std::int32_t>(records.size());
         at = records[static_cast<std::size_t>(at)].next) {
      for (const auto& line : records[static_cast<std::size_t>(at)].lines) out.push_back(line.str());
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }

  std::string sizeOf(const std::string& relative) const {
    return std::to_string(fs::file_size(path(relative)));
  }

  void expectTempDirEmpty() const { EXPECT_TRUE(fs::is_empty(path("TEMP"))); }
};

const std::string kHeader = R"(config data=DATA/ logs=LOGS/
drive C
)";

std::string archiversOf(const std::vector<std::pair<std::string, std::string>>& records) {
  std::string out;
  for (const auto& [extension, command] : records) {
    out += "archiver " + extension + " : " + command + "~\n";
  }
  return out;
}

// An entry line: the name and the description. The name columns take three characters
// after the dot, so a name with a shorter extension stands alone on its line, and its
// description follows on a continuation line.
std::string entryLine(const std::string& name, const std::string& description) {
  std::size_t dot = name.find('.');
  if (name.size() - dot < 4) return name + "\n " + description + "\n";
  return name + std::string(13 - name.size(), ' ') + description + "\n";
}

std::string member(const std::string& name, const std::string& text,
                   const std::string& options = "") {
  return "member " + name + (options.empty() ? "" : " " + options) + "\n" + text +
         "\nendmember\n";
}

TEST_F(DosArchiversTest, EveryRouteFindsTheDescriptionInAnyLetterCaseAtTheTopLevelOnly) {
  std::vector<std::pair<std::string, std::string>> records;
  for (const Route& route : kRoutes) records.emplace_back(route.extension, route.dosName);
  std::string tree = kHeader + archiversOf(records) + R"(area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
)";
  std::string list;
  std::vector<std::string> expected;
  std::size_t archives = 0;
  std::ptrdiff_t inSubdirectories = 0;
  for (std::size_t r = 0; r < std::size(kRoutes); ++r) {
    const Route& route = kRoutes[r];
    for (std::size_t n = 0; n < std::size(kNames); ++n) {
      for (bool beside : {false, true}) {
        std::string name = "R" + std::to_string(r) + "N" + std::to_string(n) +
                           (beside ? "B." : "A.") + route.extension;
        std::string text = route.extension + " " + kNames[n] + (beside ? " beside" : " alone");
        tree += "archive " + name + " " + route.writer + "\n";
        if (beside) {
          tree += member("README.TXT", "read me");
          if (route.directories) {
            if (route.writer != "arj" && route.writer != "zoo") tree += "dir DOCS\n";
            tree += member("DOCS/MANUAL.TXT", "the manual");
          }
        }
        tree += member(kNames[n], text);
        if (beside) tree += member("ZZZ.TXT", "last");
        tree += "endarchive\n";
        list += entryLine(name, "list text");
        expected.push_back(text);
        ++archives;
      }
    }
    if (!route.directories) continue;
    // A description file in a directory of the archive is not the archive's own.
    std::string name = "R" + std::to_string(r) + "SUB." + route.extension;
    tree += "archive " + name + " " + route.writer + "\n";
    if (route.writer != "arj" && route.writer != "zoo") tree += "dir SUB\n";
    tree += member("SUB/FILE_ID.DIZ", "from the subdirectory") + member("SUB/DESC.SDI", "also") +
            member("README.TXT", "read me") + "endarchive\n";
    list += entryLine(name, route.extension + " list text kept");
    expected.push_back(route.extension.size() < 3 ? "" : route.extension + " list text kept");
    ++archives;
    ++inSubdirectories;
  }
  build(tree + "list FILES.BBS\n" + list + "endlist\n");

  // No shell may be needed: a COMSPEC that cannot start would fail every command it ran.
  ChildRunResult result = run({}, {{"COMSPEC", "/no/such/shell"}});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(descriptions("DATA/UTIL.FB"), expected);
  Rows shown = entryRows(result);
  EXPECT_EQ(static_cast<std::size_t>(std::count(shown.begin(), shown.end(), kSwapped)), archives);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kNoDescFile), inSubdirectories);
  expectTempDirEmpty();
}

// A ZIP whose FILE_ID.DIZ is shrunk (method 1, which libarchive does not read and unzip
// does), one whose FILE_ID.DIZ uses a method no reader knows, one whose FILE_ID.DIZ does
// not have the CRC its headers give, and one whose FILE_ID.DIZ is encrypted.
const std::string kUnreadable = kHeader + R"(archiver ZIP : PKUNZIP -o~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive SHRUNK.ZIP rawzip
member README.TXT
read me
endmember
member File_Id.Diz method=shrink
Shrunk by PKZIP 1.10
 and its second line
endmember
endarchive
archive METHOD77.ZIP rawzip
member DESC.SDI
Not taken beside an unreadable FILE_ID.DIZ
endmember
member FILE_ID.DIZ method=77
Nobody reads this
endmember
endarchive
archive BADCRC.ZIP rawzip
member FILE_ID.DIZ wrongcrc
Damaged on the way
endmember
endarchive
archive SECRET.ZIP zip password=secret
member FILE_ID.DIZ
Encrypted
endmember
endarchive
list FILES.BBS
SHRUNK.ZIP    list text one
METHOD77.ZIP  list text two
              and its second line
BADCRC.ZIP    list text four
SECRET.ZIP    list text three
endlist
)";

TEST_F(DosArchiversTest, AMemberTheLibraryCannotReadGoesToUnzipOrFailsWithTheBoxAndOneHint) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX only: the encrypted ZIP is written by Debian's zip and the shrunk "
                  "member read by Debian's unzip, neither of which runs under Wine";
#endif
  build(kUnreadable);
  ChildRunResult result = run({"-T"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;

  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].description.str(), "Shrunk by PKZIP 1.10");
  EXPECT_EQ(extLines("DATA/UTIL.FBE", records[0].extDescIndex),
            std::vector<std::string>{" and its second line"});
  EXPECT_EQ(records[1].description.str(), "list text two");
  EXPECT_EQ(extLines("DATA/UTIL.FBE", records[1].extDescIndex),
            std::vector<std::string>{"and its second line"});
  EXPECT_EQ(records[2].description.str(), "list text four");
  EXPECT_EQ(records[3].description.str(), "list text three");

  Rows expected = {"File: C:\\FILES\\UTIL\\SHRUNK.ZIP", kSwapped, kUsingFileId,
                   entryRow("Shrunk by PKZIP 1.10", true), "",
                   "File: C:\\FILES\\UTIL\\METHOD77.ZIP", kSwapped};
  for (const std::string& row : failureBox()) expected.push_back(row);
  expected.insert(expected.end(), {kNoDescFile, entryRow("list text two", true), "",
                                   "File: C:\\FILES\\UTIL\\BADCRC.ZIP", kSwapped});
  for (const std::string& row : failureBox()) expected.push_back(row);
  expected.insert(expected.end(), {kNoDescFile, entryRow("list text four", false), "",
                                   "File: C:\\FILES\\UTIL\\SECRET.ZIP", kSwapped});
  for (const std::string& row : failureBox()) expected.push_back(row);
  expected.insert(expected.end(), {kNoDescFile, entryRow("list text three", false)});
  EXPECT_EQ(entryRows(result), expected);

  EXPECT_EQ(result.standardError,
            "MELDITOR: hint: the description file FILE_ID.DIZ (Unsupported ZIP compression "
            "method (77: ?\?); unzip could not read it either) in "
            "C:\\FILES\\UTIL\\METHOD77.ZIP could not be read; the list's description stays\n"
            "MELDITOR: hint: the description file FILE_ID.DIZ (ZIP bad CRC: 0x1aeafe0c should be "
            "0x1aeafe0d; unzip could not read it either) in C:\\FILES\\UTIL\\BADCRC.ZIP could not be read; the list's "
            "description stays\n"
            "MELDITOR: hint: the description file FILE_ID.DIZ (Passphrase required for this "
            "entry) in C:\\FILES\\UTIL\\SECRET.ZIP could not be read; the list's description "
            "stays\n");

  std::vector<std::string> events = logEvents();
  const std::vector<std::string> expectedEvents = {
      "-  hh:mm:ss  Found FILES.BB?: C:\\FILES\\UTIL\\FILES.BBS",
      "?  hh:mm:ss  FILES.IDX data file missing; new one created.",
      "-  hh:mm:ss  Using archive FILE_ID.DIZ for description",
      "?  hh:mm:ss  UTIL.FB file-record missing; new one created.",
      "?  hh:mm:ss  UTIL.FBE file-desc-record missing; new created.",
      "%  hh:mm:ss  Wrote entry: SHRUNK.ZIP, " + sizeOf("FILES/UTIL/SHRUNK.ZIP") + " bytes, 0 pts.,",
      "-  hh:mm:ss  Archive has no file_id.DIZ/desc.SDI: METHOD77.ZIP",
      "%  hh:mm:ss  Wrote entry: METHOD77.ZIP, " + sizeOf("FILES/UTIL/METHOD77.ZIP") +
          " bytes, 0 pts.,",
      "-  hh:mm:ss  Archive has no file_id.DIZ/desc.SDI: BADCRC.ZIP",
      "%  hh:mm:ss  Wrote entry: BADCRC.ZIP, " + sizeOf("FILES/UTIL/BADCRC.ZIP") + " bytes, 0 pts.,",
      "-  hh:mm:ss  Archive has no file_id.DIZ/desc.SDI: SECRET.ZIP",
      "%  hh:mm:ss  Wrote entry: SECRET.ZIP, " + sizeOf("FILES/UTIL/SECRET.ZIP") + " bytes, 0 pts.,",
      "$  hh:mm:ss  Purged: C:\\FILES\\UTIL\\FILES.BBS",
  };
  EXPECT_EQ(events, expectedEvents);
  expectTempDirEmpty();
}

// The archive of the blank lines: an ARJ, or on Windows, which reads no ARJ, a RAR.
#if defined(_WIN32)
const std::string kBlanks = "BLANKS.RAR";
const std::string kBlanksArchiver = "archiver RAR : RAR e~\n";
const std::string kBlanksWriter = "rar";
#else
const std::string kBlanks = "BLANKS.ARJ";
const std::string kBlanksArchiver = "archiver ARJ : ARJ e~\n";
const std::string kBlanksWriter = "arj";
#endif

TEST_F(DosArchiversTest, DescriptionFileLineEndsBlankLinesAndLowerCaseNames) {
  build(kHeader + "archiver ZIP : PKUNZIP~\n" + kBlanksArchiver + R"(area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive CRONLY.ZIP zip
member file_id.diz eol=cr
CR alone ends
each line here
endmember
endarchive
archive )" + kBlanks + " " + kBlanksWriter + R"(
member desc.sdi
First after nothing

Third after a blank


Sixth
endmember
endarchive
archive INSUB.ZIP zip
dir DOCS
member DOCS/FILE_ID.DIZ
From the subdirectory
endmember
endarchive
list FILES.BBS
CRONLY.ZIP  list text one
)" + kBlanks + R"(  list text two
INSUB.ZIP   list text three
endlist
)");
  ChildRunResult result = run({"-T"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].description.str(), "CR alone ends");
  EXPECT_EQ(extLines("DATA/UTIL.FBE", records[0].extDescIndex),
            std::vector<std::string>{"each line here"});
  EXPECT_EQ(records[1].description.str(), "First after nothing");
  EXPECT_EQ(extLines("DATA/UTIL.FBE", records[1].extDescIndex),
            (std::vector<std::string>{"", "Third after a blank", "", "", "Sixth"}));
  EXPECT_EQ(records[2].description.str(), "list text three");
  EXPECT_EQ(entryRows(result),
            (Rows{"File: C:\\FILES\\UTIL\\CRONLY.ZIP", kSwapped, kUsingFileId,
                  entryRow("CR alone ends", true), "", "File: C:\\FILES\\UTIL\\" + kBlanks,
                  kSwapped, kIndent + "Using archive DESC.SDI contents as description",
                  entryRow("First after nothing", true), "", "File: C:\\FILES\\UTIL\\INSUB.ZIP",
                  kSwapped, kNoDescFile, entryRow("list text three", false)}));
  const std::vector<std::string> expectedEvents = {
      "-  hh:mm:ss  Found FILES.BB?: C:\\FILES\\UTIL\\FILES.BBS",
      "?  hh:mm:ss  FILES.IDX data file missing; new one created.",
      "-  hh:mm:ss  Using archive FILE_ID.DIZ for description",
      "?  hh:mm:ss  UTIL.FB file-record missing; new one created.",
      "?  hh:mm:ss  UTIL.FBE file-desc-record missing; new created.",
      "%  hh:mm:ss  Wrote entry: CRONLY.ZIP, " + sizeOf("FILES/UTIL/CRONLY.ZIP") + " bytes, 0 pts.,",
      "-  hh:mm:ss  Using archive DESC.SDI for description",
      "%  hh:mm:ss  Wrote entry: " + kBlanks + ", " + sizeOf("FILES/UTIL/" + kBlanks) + " bytes, 0 pts.,",
      "-  hh:mm:ss  Archive has no file_id.DIZ/desc.SDI: INSUB.ZIP",
      "%  hh:mm:ss  Wrote entry: INSUB.ZIP, " + sizeOf("FILES/UTIL/INSUB.ZIP") + " bytes, 0 pts.,",
      "$  hh:mm:ss  Purged: C:\\FILES\\UTIL\\FILES.BBS",
  };
  EXPECT_EQ(logEvents(), expectedEvents);
  expectTempDirEmpty();
}

// Made on a Unix host, the description file ends its lines with a line feed alone, which
// ends a line as CR and CR LF do.
TEST_F(DosArchiversTest, LfOnlyDescriptionFileGivesOneLinePerLineFeed) {
  build(kHeader + R"(archiver ZIP : PKUNZIP~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive LFONLY.ZIP zip
member FILE_ID.DIZ eol=lf
Made on Linux
with line feeds
alone
endmember
endarchive
list FILES.BBS
LFONLY.ZIP  list text
endlist
)");
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].description.str(), "Made on Linux");
  EXPECT_EQ(extLines("DATA/UTIL.FBE", records[0].extDescIndex),
            (std::vector<std::string>{"with line feeds", "alone"}));
  EXPECT_EQ(entryRows(result), (Rows{"File: C:\\FILES\\UTIL\\LFONLY.ZIP", kSwapped, kUsingFileId,
                                     entryRow("Made on Linux", true)}));
}

// A tar header of a member of the size, in octal as ustar keeps it.
std::string tarHeader(const std::string& name, const std::string& octalSize) {
  std::string header(512, '\0');
  header.replace(0, name.size(), name);
  header.replace(100, 7, "0000644");
  header.replace(108, 7, "0000000");
  header.replace(116, 7, "0000000");
  header.replace(124, octalSize.size(), octalSize);
  header.replace(136, 11, "00000000000");
  header[156] = '0';
  header.replace(257, 6, std::string("ustar\0", 6));
  header.replace(263, 2, "00");
  header.replace(148, 8, std::string(8, ' '));
  unsigned sum = 0;
  for (unsigned char byte : header) sum += byte;
  char checksum[8] = {};
  std::snprintf(checksum, sizeof checksum, "%06o", sum);
  header.replace(148, 7, std::string(checksum, 6) + std::string(1, '\0'));
  return header;
}

// The bytes gzipped; the test fails when they cannot be.
std::string gzip(const std::string& bytes) {
  std::string out;
  EXPECT_TRUE(gzipped(bytes, &out));
  return out;
}

// An upload that calls itself FOO.ZIP and is a tar with 4 GiB of zeros before its
// FILE_ID.DIZ, gzipped twice: the zeros as many gzip members of one MiB each, one after
// the other, so that the file on disk stays a few kilobytes and is made in a moment.
void writeBomb(const fs::path& at) {
  std::string diz = "Behind the zeros\r\n";
  std::string tail = tarHeader("FILE_ID.DIZ", "00000000022") + diz;
  tail.resize(tail.size() + (512 - diz.size()) + 1024, '\0');
  const std::string one = gzip(std::string(1048576, '\0'));
  std::string inner = gzip(tarHeader("ZEROS.BIN", "40000000000"));
  for (int i = 0; i < 4096; ++i) inner += one;
  inner += gzip(tail);
  std::ofstream(at, std::ios::binary) << gzip(inner);
}

TEST_F(DosArchiversTest, ADecompressionBombThroughTheLibraryEndsAtTheLimitsWithTheBox) {
  build(kHeader + R"(archiver ZIP : PKUNZIP -o~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
list FILES.BBS
FOO.ZIP  the list's words
endlist
)");
  writeBomb(path("FILES/UTIL/FOO.ZIP"));
  ASSERT_LT(fs::file_size(path("FILES/UTIL/FOO.ZIP")), 1024u * 1024u);
  // The real program's time: the bound only tells an ended extraction from a hang.
  auto start = std::chrono::steady_clock::now();
  ChildRunResult result = run({}, {{"MLDARCTIME", "1"}});
  long long tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_LT(tookMs, 10000);
  Rows expected = {"File: C:\\FILES\\UTIL\\FOO.ZIP", kSwapped};
  for (const std::string& row : failureBox()) expected.push_back(row);
  expected.insert(expected.end(), {kNoDescFile, entryRow("the list's words", false)});
  EXPECT_EQ(entryRows(result), expected);
  // Whichever limit comes first, the clock or the bytes unpacked.
  const std::string timeHint =
      "MELDITOR: hint: the archiver command PKUNZIP ran for more than 1 second (MLDARCTIME "
      "sets the limit) and was ended; the list's description stays\n";
  const std::string boundHint =
      "MELDITOR: hint: the archiver command PKUNZIP unpacked more than 2048 MiB of the archive "
      "and was ended; the list's description stays\n";
  EXPECT_TRUE(result.standardError == timeHint || result.standardError == boundHint)
      << result.standardError;
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").at(0).description.str(), "the list's words");
  expectTempDirEmpty();
}

TEST_F(DosArchiversTest, AnArchiverEndedByTheFileSizeLimitGetsAHintNamingIt) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX only: the file-size limit and its SIGXFSZ; a Job Object bounds no "
                  "file's size (the extraction directory's cap is the guard there)";
#endif
  build(kHeader + R"(archiver ZIP : sh -c 'head -c 1000000 /dev/zero >"$4/$2"' x~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file BIG.ZIP "not read"
list FILES.BBS
BIG.ZIP  the list text
endlist
)");
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_NE(result.standardOutput.find("Memory Swap Error!"), std::string::npos);
  // The shell says what ended head on the same standard error, before the hint.
  const std::string hint =
      "MELDITOR: hint: the archiver command sh was ended for writing a file beyond 64 KiB, "
      "the most any archiver may write of one file\n";
  EXPECT_EQ(result.standardError.substr(result.standardError.find("MELDITOR: ")), hint)
      << result.standardError;
  expectTempDirEmpty();
}

}  // namespace
