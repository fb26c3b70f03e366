// The viewer on tossed installations: mldview check finds nothing wrong with what a toss
// leaves, its listing holds every listed entry once, and each kind of damage is named.
#include <algorithm>
#include <cstdlib>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "records/area_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {


class ViewerTest : public InstallationTest {
 protected:
  ChildRunResult view(const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& environment = {}) {
    return runView(arguments, environment);
  }

  // Overwrites bytes of a file below the root at an offset.
  void patch(const std::string& relative, std::size_t offset, const std::string& bytes) {
    std::fstream file(path(relative), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

std::string le32(std::int32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
  return out;
}

TEST_F(ViewerTest, TossedSampleChecksCleanAndListsEveryEntryOnce) {
  build(sampleDescription());
  ChildRunResult toss = run({"-T"});
  ASSERT_EQ(toss.exitCode, 0) << toss.standardError;

  ChildRunResult check = view({"check"});
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput;
  EXPECT_EQ(check.standardOutput, "mldview check: no problems found\n");

  // UTIL's list names five files, each a record once (MISSING.ZIP an offline one); GAMES
  // lists DOOM.ZIP and a duplicate of UTIL's ARJ241.EXE, which was moved, not written, and
  // in a second list with LF line ends bfc.zip and chess.exe.
  ChildRunResult util = view({"list", "util"});
  ChildRunResult games = view({"list", "2"});
  EXPECT_EQ(util.exitCode, 0);
  auto count = [](const std::string& text, const std::string& name) {
    std::size_t n = 0;
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) ++n;
    return n;
  };
  // Names are shown in DOS form, each in its column.
  for (std::string name : {"PKZIP204.EXE", "ARJ241.EXE", "MISSING.ZIP", "QEDIT.ZIP", "LIST.ARJ"}) {
    EXPECT_EQ(count(util.standardOutput, "  " + name + " "), 1u) << name;
  }
  EXPECT_EQ(util.standardOutput.find("ARJ241  .EXE"), std::string::npos);
  EXPECT_NE(util.standardOutput.find("MISSING.ZIP           0"), std::string::npos);
  EXPECT_NE(util.standardOutput.find("offline"), std::string::npos);
  for (std::string name : {"DOOM.ZIP", "BFC.ZIP", "CHESS.EXE"}) {
    EXPECT_EQ(count(games.standardOutput, "  " + name + " "), 1u) << name;
  }
  EXPECT_EQ(count(games.standardOutput, "ARJ241"), 0u);
  EXPECT_NE(util.standardOutput.find("QEdit Advanced 3.0 - the fast text editor"), std::string::npos);
  EXPECT_NE(util.standardOutput.find(" multiple windows and column blocks."), std::string::npos);

  ChildRunResult index = view({"index"});
  EXPECT_EQ(count(index.standardOutput, "DOOM.ZIP         1 GAMES"), 1u) << index.standardOutput;
  ChildRunResult areas = view({"areas"});
  EXPECT_NE(areas.standardOutput.find("Utilities and Tools"), std::string::npos);
}

TEST_F(ViewerTest, CheckNamesEveryKindOfDamage) {
  build(sampleDescription());
  ASSERT_EQ(run({}).exitCode, 0);
  // A chain past the end: PKZIP204.EXE (record 0) points at .FBE record 99 (extDescIndex
  // lies at offset 59, after the name and the description).
  patch("DATA/UTIL.FB", 59, le32(99));
  // A shared chain: LIST.ARJ (record 4) takes QEDIT.ZIP's chain (.FBE record 1).
  patch("DATA/UTIL.FB", 4 * FileRecord::kSize + 59, le32(1));
  // An index name with no record.
  FileIndexRecord ghost;
  ghost.name = "GHOST   .ZIP";
  ghost.areaIndex = 0;
  std::array<std::uint8_t, FileIndexRecord::kSize> bytes = {};
  encodeFileIndexRecord(ghost, bytes);
  std::ofstream(path("DATA/FILES.IDX"), std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A cut record: GAMES.FB keeps only a part of its first record.
  fs::resize_file(path("DATA/GAMES.FB"), FileRecord::kSize - 10);

  ChildRunResult check = view({"check"});
  EXPECT_EQ(check.exitCode, 1);
  const std::string& text = check.standardOutput;
  EXPECT_NE(text.find("UTIL.FB record 0: its chain reaches record 99, outside UTIL.FBE (2 records)"),
            std::string::npos) << text;
  EXPECT_NE(text.find("UTIL.FBE record 1: in the chains of UTIL.FB records 3 and 4"),
            std::string::npos) << text;
  EXPECT_NE(text.find("FILES.IDX record 9: GHOST   .ZIP is not in UTIL.FB"), std::string::npos) << text;
  EXPECT_NE(text.find("GAMES.FB:\n  135 bytes, not a whole number of 145-byte records"),
            std::string::npos) << text;
  // The cut record is no record, nor are the two after it: their names in FILES.IDX have
  // none now.
  for (const char* name : {"DOOM    .ZIP", "BFC     .ZIP", "CHESS   .EXE"}) {
    EXPECT_NE(text.find(std::string(name) + " is not in GAMES.FB"), std::string::npos) << text;
  }
  EXPECT_NE(text.find("mldview check: 7 problems"), std::string::npos) << text;
}

TEST_F(ViewerTest, AMissingInstallationIsOneClearLine) {
  build(sampleDescription());
  ChildRunResult result = view({"--data", path("NOWHERE").string(), "check"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.standardError.rfind("mldview: cannot read FAREAS.DAT", 0), 0u) << result.standardError;
  EXPECT_EQ(view({"frobnicate"}).exitCode, 2);
}

// A FILE_ID.DIZ may hold anything; the uploader's bytes never reach the terminal as
// controls, in any view: they show as the console shows them, '?' outside UTF-8 and the
// code page's glyphs under it.
TEST_F(ViewerTest, ControlBytesFromRecordsNeverReachTheTerminal) {
  build(sampleDescription());
  ASSERT_EQ(run({}).exitCode, 0);
  const std::string hostile = "\x1b]0;owned\x07\x1b[2J";
  patch("DATA/UTIL.FB", 13, std::string(1, static_cast<char>(hostile.size())) + hostile);
  patch("DATA/UTIL.FBE", 13, std::string(1, static_cast<char>(hostile.size())) + hostile);
  std::string areas = readFile("DATA/FAREAS.DAT");
  std::span<std::uint8_t> first(reinterpret_cast<std::uint8_t*>(areas.data()), AreaRecord::kSize);
  AreaRecord util = decodeAreaRecord(first);
  util.areaName = "Util" + hostile;
  encodeAreaRecord(util, first);
  writeFile("DATA/FAREAS.DAT", areas);
  FileIndexRecord ghost;
  ghost.name = "\x1b[2J\x07.ZIP";
  std::array<std::uint8_t, FileIndexRecord::kSize> bytes = {};
  encodeFileIndexRecord(ghost, bytes);
  writeFile("DATA/FILES.IDX", readFile("DATA/FILES.IDX") + std::string(bytes.begin(), bytes.end()));

  struct Form {
    const char* locale;
    std::string hostileShown;
  };
#if defined(_WIN32)
  // The console's code page, not a locale, chooses UTF-8 on Windows; a pipe under a DOS
  // code page shows the controls as '?'.
  const std::vector<Form> forms = {Form{"C", "?]0;owned??[2J"}};
#else
  const std::vector<Form> forms = {Form{"C", "?]0;owned??[2J"},
                                   Form{"C.UTF-8", "\u2190]0;owned\u2022\u2190[2J"}};
#endif
  for (const Form& form : forms) {
    std::map<std::string, std::string> environment = {{"LC_ALL", form.locale}};
    std::string all;
    for (std::vector<std::string> words :
         {std::vector<std::string>{"areas"}, {"list", "1"}, {"index"}, {"check"}}) {
      ChildRunResult result = view(words, environment);
      EXPECT_EQ(result.exitCode, words[0] == "check" ? 1 : 0) << words[0];
      for (char c : result.standardOutput + result.standardError) {
        auto byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F))
            << words[0] << " under " << form.locale << " wrote byte " << int{byte};
      }
      all += result.standardOutput;
    }
    EXPECT_NE(all.find("Util" + form.hostileShown), std::string::npos) << all;
    EXPECT_NE(all.find("       " + form.hostileShown + "\n"), std::string::npos) << all;
  }
  ChildRunResult check = view({"check"});
  EXPECT_NE(check.standardOutput.find("FILES.IDX record 9: ?[2J?.ZIP is not in UTIL.FB"),
            std::string::npos) << check.standardOutput;
}

// Something other than a file under a store file's name is a problem of its own, named
// with the file; check never opens it (a pipe would keep it waiting for a writer).
TEST_F(ViewerTest, CheckNamesAStoreFileThatIsNoFile) {
  struct Case {
    const char* file;
    bool pipe;
    const char* line;
  };
  for (const Case& c : {Case{"DATA/UTIL.FB", false, "UTIL.FB: cannot be read (a directory, not a file)"},
                        Case{"DATA/UTIL.FB", true, "UTIL.FB: cannot be read (not a regular file)"},
                        Case{"DATA/UTIL.FBE", false, "UTIL.FBE: cannot be read (a directory, not a file)"},
                        Case{"DATA/FILES.IDX", false, "FILES.IDX: cannot be read (a directory, not a file)"},
                        Case{"DATA/FILES.IDX", true, "FILES.IDX: cannot be read (not a regular file)"},
                        Case{"DATA/FAREAS.IDX", true, "FAREAS.IDX: cannot be read (not a regular file)"}}) {
    build(sampleDescription());
    ASSERT_EQ(run({}).exitCode, 0);
    fs::remove(path(c.file));
    if (c.pipe) {
#if defined(_WIN32)
      continue;  // no FIFO can stand in a Windows directory
#else
      ASSERT_EQ(::mkfifo(path(c.file).c_str(), 0600), 0);
#endif
    } else {
      fs::create_directory(path(c.file));
    }
    ChildRunResult check = view({"check"});
    EXPECT_EQ(check.exitCode, 1) << c.file;
    EXPECT_NE(check.standardOutput.find(std::string(c.line) + "\n"), std::string::npos)
        << check.standardOutput;
    // What cannot be read is not taken for empty: no name is missed on its account.
    if (std::string(c.file) != "DATA/UTIL.FBE") {
      EXPECT_EQ(check.standardOutput, std::string(c.line) + "\nmldview check: 1 problem\n");
    }
    // The other views pass over it as well; only the list of the area whose .FB it is fails.
    bool ownFb = std::string(c.file) == "DATA/UTIL.FB";
    EXPECT_EQ(view({"list", "util"}).exitCode, ownFb ? 2 : 0) << c.file;
    EXPECT_EQ(view({"areas"}).exitCode, 0) << c.file;
    fs::remove_all(path(c.file));
  }
  fs::remove(path("DATA/UTIL.FB"));
  fs::create_directory(path("DATA/UTIL.FB"));
  ChildRunResult list = view({"list", "util"});
  EXPECT_EQ(list.exitCode, 2);
  EXPECT_EQ(list.standardError, "mldview: cannot read UTIL.FB (a directory, not a file)\n");
}

// An area is named by its number, its FAREAS.IDX name or its .FB's base name, in any
// letter case; anything else gets one line saying so.
TEST_F(ViewerTest, ListTakesAnAreaByNumberShortNameOrBaseName) {
  build("config data=DATA/ logs=LOGS/ swap=0 points=2,10,3\n"
        "drive C\n"
        "area UTIL \"Utilities\" dir=FILES/UTIL/ base=TOOLS\n"
        "file ARJ241.EXE 100\n"
        "list FILES.BBS\n"
        "ARJ241.EXE   ARJ archiver 2.41\n"
        "endlist\n"
        "area GAMES \"Games\" dir=FILES/GAMES/ base=GAMES\n");
  ASSERT_EQ(run({}).exitCode, 0);
  for (const char* name : {"1", "UTIL", "util", "TOOLS", "Tools"}) {
    ChildRunResult list = view({"list", name});
    EXPECT_EQ(list.exitCode, 0) << name << list.standardError;
    EXPECT_EQ(list.standardOutput.rfind("Base 1: Utilities (1 records)\n", 0), 0u) << name;
    EXPECT_NE(list.standardOutput.find("\n    0  ARJ241.EXE          100  up "), std::string::npos)
        << list.standardOutput;
  }
  for (const char* name : {"NOPE", "3", "TOOLS.FB"}) {
    ChildRunResult list = view({"list", name});
    EXPECT_EQ(list.exitCode, 2) << name;
    EXPECT_EQ(list.standardOutput, "");
    EXPECT_EQ(list.standardError, "mldview: no area " + std::string(name) +
                                      ": name it by its number, its FAREAS.IDX name or the base "
                                      "name of its .FB, as mldview areas shows them\n");
  }
}

// The lines of a text, each without its line feed.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The display columns of a line: one per character under UTF-8 (every code page 437
// character is one column wide), one per byte otherwise.
std::size_t columnsOf(const std::string& line, bool utf8) {
  return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [utf8](char c) {
    return !utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// An installation whose every field is as long as a record holds it: the area's name (40
// characters, some of them code page 437 letters and lines), its file directory (44) and
// base directory (72 and the base name), a description of seven 45-character lines, a
// 36-character uploader, every flag and the most points. On an 80-column console no line
// of areas, list or check fills the last column (a Windows console would wrap there and
// leave an empty row), and every field is still there.
TEST_F(ViewerTest, AreasListAndCheckFitAnEightyColumnConsoleKeepingEveryField) {
  const std::vector<std::string> description = {
      "A description line of exactly 45 characters.", "The second line, also forty-five characters.",
      "The third line, also forty-five characters!!", "The fourth line, also forty-five characters!",
      "The fifth line, also forty-five characters!!", "The sixth line, also forty-five characters!!",
      "The seventh line, also forty-five characters"};
  std::string list = "LONGNAME.ZIP " + description[0] + "\n";
  for (std::size_t k = 1; k < description.size(); ++k) list += "             " + description[k] + "\n";
  build("config data=DATA/ logs=LOGS/ swap=0 points=2,10,3\n"
        "drive C\n"
        "area TOOLSETS \"Tools\" dir=FILES/ARCHIVER/DOSTOOLS/COMPRESS/UTILITY/ base=TOOLBASE "
        "basedir=BASES/SYSTEM01/FILEBASE/AREADATA/LEVEL004/LEVEL005/LEVEL006/LEVEL007/\n"
        "file LONGNAME.ZIP 12345\n"
        "list FILES.BBS\n" + list +
        "NOTHERE.ZIP  A file the sysop listed but never uploaded\n"
        "endlist\n"
        "area GAMES \"Games\" dir=FILES/GAMES/ base=GAMES\n");
  const std::string uploader = "An uploader whose name is 36 chars .";
  ASSERT_EQ(uploader.size(), 36u);
  std::string uploaderWord = uploader;
  std::replace(uploaderWord.begin(), uploaderWord.end(), ' ', '_');
  ChildRunResult toss = run({"-T", "-P\"FNV\"", "-U\"" + uploaderWord + "\""});
  ASSERT_EQ(toss.exitCode, 0) << toss.standardError;
  const std::string baseDir = "BASES/SYSTEM01/FILEBASE/AREADATA/LEVEL004/LEVEL005/LEVEL006/LEVEL007/";
  // Record 0's size and points as large as they come: 1234567890 bytes, 65535 points.
  patch(baseDir + "TOOLBASE.FB", 63, le32(1234567890));
  patch(baseDir + "TOOLBASE.FB", 80, "\xFF\xFF");
  std::string areas = readFile("DATA/FAREAS.DAT");
  std::span<std::uint8_t> first(reinterpret_cast<std::uint8_t*>(areas.data()), AreaRecord::kSize);
  AreaRecord tools = decodeAreaRecord(first);
  tools.areaName = "Archivers \xC4\xCD Compressors, Caf\x82 Tools 199";
  ASSERT_EQ(tools.areaName.size(), 40u);
  encodeAreaRecord(tools, first);
  writeFile("DATA/FAREAS.DAT", areas);

  struct Form {
    const char* locale;
    bool utf8;
    std::string areaName;
  };
  const std::string nameTail = "Compressors, Caf";
#if defined(_WIN32)
  const std::vector<Form> forms = {Form{"C", false, "Archivers \xC4\xCD " + nameTail + "\x82"}};
#else
  const std::vector<Form> forms = {Form{"C", false, "Archivers \xC4\xCD " + nameTail + "\x82"},
                                   Form{"C.UTF-8", true, "Archivers \u2500\u2550 " + nameTail + "\u00e9"}};
#endif
  auto fits = [](const ChildRunResult& result, bool utf8, const std::string& what) {
    for (const std::string& line : linesOf(result.standardOutput)) {
      EXPECT_LE(columnsOf(line, utf8), 79u) << what << ": " << line;
    }
  };
  for (const Form& form : forms) {
    std::map<std::string, std::string> environment = {{"LC_ALL", form.locale}};
    ChildRunResult shownAreas = view({"areas"}, environment);
    ASSERT_EQ(shownAreas.exitCode, 0) << shownAreas.standardError;
    fits(shownAreas, form.utf8, std::string("areas under ") + form.locale);
    const std::string& areasText = shownAreas.standardOutput;
    EXPECT_NE(areasText.find("\n1     TOOLSETS " + form.areaName + " Tools 199 no"
                             "           2        2\n"
                             "      files C:\\FILES\\ARCHIVER\\DOSTOOLS\\COMPRESS\\UTILITY\\\n"
                             "      base  C:\\BASES\\SYSTEM01\\FILEBASE\\AREADATA\\LEVEL004\\"
                             "LEVEL005\\LEVEL006\\\n"
                             "            LEVEL007\\TOOLBASE\n2     GAMES    Games"),
              std::string::npos)
        << areasText;

    ChildRunResult shownList = view({"list", "toolsets"}, environment);
    ASSERT_EQ(shownList.exitCode, 0) << shownList.standardError;
    fits(shownList, form.utf8, std::string("list under ") + form.locale);
    const std::vector<std::string> lines = linesOf(shownList.standardOutput);
    ASSERT_EQ(lines.size(), 1u + 3 + description.size() + 3 + 1) << shownList.standardOutput;
    EXPECT_EQ(lines[0], "Base 1: " + form.areaName + " Tools 199 (2 records)");
    EXPECT_EQ(lines[1].rfind("    0  LONGNAME.ZIP 1234567890  up 20", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 11), "  65535 pts") << lines[1];
    EXPECT_EQ(lines[2].rfind("       file 20", 0), 0u) << lines[2];
    EXPECT_EQ(lines[2].substr(31), "  flags free,no-time,validate") << lines[2];
    EXPECT_EQ(lines[3], "       by " + uploader);
    for (std::size_t k = 0; k < description.size(); ++k) {
      EXPECT_EQ(lines[4 + k], "       " + description[k]);
    }
    EXPECT_EQ(lines[11].rfind("    1  NOTHERE.ZIP           0  up 20", 0), 0u) << lines[11];
    EXPECT_EQ(lines[12], "       file -                    flags offline,free,no-time,validate");
    EXPECT_EQ(lines[13], "       by " + uploader);
    EXPECT_EQ(lines[14], "       A file the sysop listed but never uploaded");
  }

  // Damage whose lines are long: a cut FAREAS.IDX, an index record of no area, a chain
  // that leaves its .FBE, an index name with no record.
  writeFile("DATA/FAREAS.IDX", readFile("DATA/FAREAS.IDX") + "xy");
  patch(baseDir + "TOOLBASE.FB", 59, le32(99));
  std::string index = readFile("DATA/FILES.IDX");
  for (std::int16_t area : {std::int16_t{32767}, std::int16_t{0}}) {
    std::array<std::uint8_t, FileIndexRecord::kSize> bytes = {};
    encodeFileIndexRecord(FileIndexRecord{"GHOST   .ZIP", area, 0, {}}, bytes);
    index.append(bytes.begin(), bytes.end());
  }
  writeFile("DATA/FILES.IDX", index);
  for (const Form& form : forms) {
    ChildRunResult check = view({"check"}, {{"LC_ALL", form.locale}});
    EXPECT_EQ(check.exitCode, 1);
    fits(check, form.utf8, std::string("check under ") + form.locale);
    EXPECT_EQ(check.standardOutput,
              "FAREAS.IDX:\n"
              "  24 bytes, not a whole number of 11-byte records (2 bytes after record 2)\n"
              "FILES.IDX record 3:\n"
              "  GHOST   .ZIP names area 32767, which FAREAS.DAT does not hold\n"
              "TOOLBASE.FB record 0:\n"
              "  its chain reaches record 99, outside TOOLBASE.FBE (2 records)\n"
              "FILES.IDX record 4: GHOST   .ZIP is not in TOOLBASE.FB\n"
              "mldview check: 4 problems\n");
  }
}

// The views read store files record by record: a .FB far larger than anything the viewer
// keeps (a sparse file of a million zero records, every one of them a problem) is checked
// and listed in a small part of its size. GNU time measures the child from a fork of its
// own, so the test process's size does not count.
TEST_F(ViewerTest, MemoryStaysSmallBesideAHugeFileBase) {
  build(sampleDescription());
  ASSERT_EQ(run({}).exitCode, 0);
  const std::uintmax_t records = 1000000;
  fs::resize_file(path("DATA/UTIL.FB"), records * FileRecord::kSize);
  for (const char* words : {"check", "list util"}) {
    ChildRunRequest request;
#if defined(_WIN32)
    // The child runner reads the child's peak working set; the output comes back whole.
    request.program = MLDVIEW_BINARY;
    request.arguments = std::string(words) == "check" ? std::vector<std::string>{"check"}
                                                      : std::vector<std::string>{"list", "util"};
#else
    request.program = "/usr/bin/time";
    // The output is hundreds of megabytes: it goes nowhere, the child's memory counts.
    request.arguments = {"-f", "%M", "-o", path("RSS").string(), "/bin/sh", "-c",
                         std::string("exec \"$0\" ") + words + " >/dev/null", MLDVIEW_BINARY};
#endif
    request.workingDirectory = root().string();
    request.environment["QUORVANE"] = tree().quorvane;
    request.environment["MLDDRIVES"] = tree().mlddrives;
    // A sanitizer build keeps freed memory back for a while; here it should not.
    request.environment["ASAN_OPTIONS"] = "quarantine_size_mb=1";
    ChildRunResult result = runChild(request);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, std::string(words) == "check" ? 1 : 0) << result.standardError;
#if defined(_WIN32)
    const auto maxResidentKb = static_cast<std::int64_t>(result.maxResidentKb);
#else
    // The last line is the figure (a line about the exit status may come first).
    std::string figures = readFile("RSS");
    std::size_t lineStart = figures.find_last_of('\n', figures.size() >= 2 ? figures.size() - 2 : 0);
    std::int64_t maxResidentKb =
        std::atoll(figures.c_str() + (lineStart == std::string::npos ? 0 : lineStart + 1));
#endif
    EXPECT_GT(maxResidentKb, 0) << words;
    EXPECT_LT(maxResidentKb * 1024, static_cast<std::int64_t>(records * FileRecord::kSize / 4))
        << words;
  }
}

}  // namespace
