// Lists as real installations have them, tossed by the built program: written on a Unix
// host (lines ending in LF alone), dated DOS listings, mixed line ends, lower-case names,
// lines that name a directory or the list itself, code page 437 art and UTF-8 bytes,
// Ctrl-Z. Every entry lands exactly once (a record, an offline record, or a console row
// and a log event saying why not); records, console rows and log events are compared
// whole, and mldview check finds nothing wrong afterwards.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/console_rows.h"
#include "tests/installation_fixture.h"

namespace {

using Rows = std::vector<std::string>;

// 2010-12-15 19:57:00, the date of every file of the fixtures, as the records store it.
constexpr std::int32_t kFileDate = 1292443020;
constexpr std::uint8_t kPresent = 40;
constexpr std::uint8_t kOffline = 56;

std::string areaLine(const std::string& name) {
  return "Base #" + dots(4) + "1: " + name + std::string(40 - name.size(), ' ');
}

// The rows of one entry: a present file (whose extension ARCHIVE.DAT does not know) or a
// missing one, which becomes an offline record.
Rows present(const std::string& path, const std::string& description, bool extended) {
  return {"", "File: " + path, kNoArchiver, entryRow(description, extended)};
}
Rows missing(const std::string& path, const std::string& description, bool extended) {
  return {"", "File: " + path, entryRow(description, extended)};
}

Rows joined(std::initializer_list<Rows> parts) {
  Rows out;
  for (const Rows& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Log events of one entry, as with present() and missing(), times masked.
std::vector<std::string> presentEvents(const std::string& dir, const std::string& name,
                                       const std::string& bytes) {
  return {"?  hh:mm:ss  Cannot determine archive: " + dir + name,
          "-  hh:mm:ss  Using FILES.BB? description for: " + name,
          "%  hh:mm:ss  Wrote entry: " + name + ", " + bytes + " bytes, 0 pts.,"};
}
std::vector<std::string> missingEvents(const std::string& dir, const std::string& name) {
  return {"?  hh:mm:ss  file does not exist: " + dir + name,
          "-  hh:mm:ss  Making offline entry for: " + name,
          "%  hh:mm:ss  Wrote entry: " + name + ", 0 bytes, 0 pts.,"};
}

std::vector<std::string> joinedEvents(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// What a record holds of its entry: the padded name, every description line (the .FBE
// lines after the first), size, file date and flags.
struct Stored {
  std::string name = {};
  std::vector<std::string> lines = {};
  std::int32_t size = 0;
  std::int32_t fileDate = 0;
  std::uint8_t flags = 0;

  bool operator==(const Stored&) const = default;
};

void PrintTo(const Stored& stored, std::ostream* out) {
  *out << "{" << stored.name << " " << stored.size << " " << stored.fileDate << " "
       << int{stored.flags} << ":";
  for (const std::string& line : stored.lines) *out << " [" << line << "]";
  *out << "}";
}

struct RealListCase {
  const char* name = "";
  std::string installation = {};
  std::string base = {};      // the area's file-base name
  std::string listPath = {};  // the list below the root
  Rows walk = {};             // every row after the run summary
  std::vector<Stored> records = {};
  std::vector<std::string> events = {};  // the log's event lines
  std::string standardError = {};        // a list is kept exactly when it holds a hint
  int exitCode = 0;
  std::vector<std::string> untouched = {};  // files below the root that stay as they were
  std::vector<std::string> parameters = {"-T"};  // files below the root that stay as they were
};

class RealListTest : public InstallationTest {
 protected:
  ChildRunResult view(const std::vector<std::string>& arguments) { return runView(arguments); }

  std::vector<Stored> stored(const std::string& base) const {
    std::vector<FileRecord> records = fileRecords("DATA/" + base + ".FB");
    std::vector<ExtDescRecord> chain = extDescRecords("DATA/" + base + ".FBE");
    std::vector<Stored> out;
    for (const FileRecord& record : records) {
      Stored entry{record.name.str(), {record.description.str()}, record.size, record.fileDate,
                   record.flags};
      std::int32_t next = record.extDescIndex;
      for (std::size_t guard = 0; next >= 0 && guard < chain.size(); ++guard) {
        const ExtDescRecord& more = chain[static_cast<std::size_t>(next)];
        for (const auto& line : more.lines) entry.lines.push_back(line.str());
        next = more.next;
      }
      // The last .FBE record is filled up with empty lines.
      while (entry.lines.size() > 1 && entry.lines.back().empty()) entry.lines.pop_back();
      out.push_back(entry);
    }
    return out;
  }

  // The log's event lines: everything after the header's closing line, times masked.
  std::vector<std::string> events() const {
    std::istringstream log(maskTimes(readFile("LOGS/MELDITOR.LOG")));
    std::vector<std::string> out;
    bool afterHeader = false;
    for (std::string line; std::getline(log, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (afterHeader) out.push_back(line);
      if (line.rfind("-----------  ---", 0) == 0) afterHeader = true;
    }
    return out;
  }

  static Rows walkRows(const ChildRunResult& result) {
    Rows shown = rows(result);
    auto summaryEnd = std::find(shown.begin(), shown.end(), " ");
    if (summaryEnd == shown.end()) return shown;
    return Rows(summaryEnd + 1, shown.end());
  }
};

class RealLists : public RealListTest, public ::testing::WithParamInterface<RealListCase> {};
using SlashedNames = RealListTest;
using WindowsTexts = RealListTest;

TEST_P(RealLists, EveryEntryLandsExactlyOnce) {
  const RealListCase& c = GetParam();
  build(c.installation);
  std::map<std::string, std::string> before;
  for (const std::string& file : c.untouched) before[file] = readFile(file);
  ChildRunResult result = run(c.parameters);
  ASSERT_EQ(result.exitCode, c.exitCode) << result.standardError;
  EXPECT_EQ(result.standardError, c.standardError);
  EXPECT_EQ(walkRows(result), c.walk);
  EXPECT_EQ(stored(c.base), c.records);
  EXPECT_EQ(events(), c.events);
  EXPECT_EQ(exists(c.listPath), !c.standardError.empty()) << "kept only for a line not taken";
  for (const std::string& row : rows(result)) {
    EXPECT_EQ(row.find('\r'), std::string::npos) << "a CR inside a row: " << row;
  }
  // No byte-order mark, no line end or NUL, and no TAB from the columns in a record.
  const std::string kMark = "\xEF\xBB\xBF";
  for (const Stored& record : stored(c.base)) {
    EXPECT_EQ(record.name.find_first_of(std::string("\r\n\t") + '\0'), std::string::npos)
        << record.name;
    EXPECT_EQ(record.name.find(kMark), std::string::npos) << record.name;
    for (const std::string& line : record.lines) {
      EXPECT_EQ(line.find_first_of(std::string("\r\n") + '\0'), std::string::npos) << line;
      EXPECT_EQ(line.find(kMark), std::string::npos) << line;
    }
  }
  for (const auto& [file, bytes] : before) EXPECT_EQ(readFile(file), bytes) << file;
  EXPECT_TRUE(std::filesystem::is_empty(path("DUPES")));

  ChildRunResult check = view({"check"});
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput;
  EXPECT_EQ(check.standardOutput, "mldview check: no problems found\n");
}

const std::string kDocs = "C:\\FILES\\DOCS\\";
const std::string kUtil = "C:\\FILES\\UTIL\\";
const std::string kMix = "C:\\FILES\\MIX\\";
const std::string kWin = "C:\\FILES\\WIN\\";
const std::string kUnix = "C:\\FILES\\UNIX\\";
const std::string kNul = "C:\\FILES\\ZERO\\";
const std::string kGames = "C:\\FILES\\GAMES\\";

// Two areas listing ARJ.EXE, read-only in the second: it can be neither moved nor purged.
const std::string kReadOnlyDuplicate = R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file ARJ.EXE 10 date=2010-12-15T19:57:00
list FILES.BBS
ARJ.EXE      the archiver
endlist
area GAMES "Games" dir=FILES/GAMES/ base=GAMES
file ARJ.EXE 10 readonly date=2010-12-15T19:57:00
list FILES.BBS
ARJ.EXE      again, read-only here
endlist
)";
const std::string kCreated = "?  hh:mm:ss  FILES.IDX data file missing; new one created.";
std::vector<std::string> storesCreated(const std::string& base) {
  return {"?  hh:mm:ss  " + base + ".FB file-record missing; new one created.",
          "?  hh:mm:ss  " + base + ".FBE file-desc-record missing; new created."};
}

// Present entries: the first one written creates the area's store files, right before its
// "Wrote entry" event.
std::vector<std::string> firstPresentEvents(const std::string& dir, const std::string& name,
                                            const std::string& bytes, const std::string& base) {
  std::vector<std::string> out = presentEvents(dir, name, bytes);
  std::vector<std::string> created = storesCreated(base);
  out.insert(out.end() - 1, created.begin(), created.end());
  return out;
}

Rows tail(const std::string& removed, int records, int files) {
  Rows out;
  if (!removed.empty()) out = {"Removing: " + removed, ""};
  out.push_back("");
  out.push_back("Number of FILES.BBS records...: " + std::to_string(records));
  out.push_back("Number of file records written: " + std::to_string(files));
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RealLists,
    ::testing::Values(
        // A documentation collection's list written with a Linux editor: LF alone ends
        // every line; lower-case names, on disk too; CP437 art and UTF-8 bytes are kept
        // as they are; a Ctrl-Z ends the text.
        RealListCase{
            "LfOnlyListOfADocumentationCollection",
            R"(config data=DATA/ logs=LOGS/
drive C
area DOCS "Documents" dir=FILES/DOCS/ base=DOCS
file readme.txt "read me" date=2010-12-15T19:57:00
file guide.pdf 3000 date=2010-12-15T19:57:00
file Faq.Txt "faq" date=2010-12-15T19:57:00
file hidden.txt "after the end" date=2010-12-15T19:57:00
list FILES.BBS eol=lf
; Documentation collection, list made on Linux
readme.txt   Read this first
             | Second line of the readme
guide.pdf    The user guide \xB0\xB1\xB2\xDB in CP437 art
faq.txt      Frequently asked questions, caf\xC3\xA9 in UTF-8

  a stray indented line
notes.txt    Listed, never uploaded
\x1A
hidden.txt   after the Ctrl-Z
endlist
)",
            "DOCS",
            "FILES/DOCS/FILES.BBS",
            joined({{areaLine("Documents"), "Found: " + kDocs + "FILES.BBS", ""},
                    present(kDocs + "README.TXT", "Read this first", true),
                    present(kDocs + "GUIDE.PDF", "The user guide \xB0\xB1\xB2\xDB in CP437 art",
                            false),
                    present(kDocs + "FAQ.TXT", "Frequently asked questions, caf\xC3\xA9 in UTF-8",
                            false),
                    missing(kDocs + "NOTES.TXT", "Listed, never uploaded", false),
                    tail(kDocs + "FILES.BBS", 4, 3)}),
            {{"README  .TXT", {"Read this first", "Second line of the readme"}, 7, kFileDate,
              kPresent},
             {"GUIDE   .PDF", {"The user guide \xB0\xB1\xB2\xDB in CP437 art"}, 3000, kFileDate,
              kPresent},
             {"FAQ     .TXT", {"Frequently asked questions, caf\xC3\xA9 in UTF-8"}, 3, kFileDate,
              kPresent},
             {"NOTES   .TXT", {"Listed, never uploaded"}, 0, 0, kOffline}},
            joinedEvents({{"-  hh:mm:ss  Found FILES.BB?: " + kDocs + "FILES.BBS", kCreated},
                          firstPresentEvents(kDocs, "README.TXT", "7", "DOCS"),
                          presentEvents(kDocs, "GUIDE.PDF", "3000"),
                          presentEvents(kDocs, "FAQ.TXT", "3"),
                          missingEvents(kDocs, "NOTES.TXT"),
                          {"$  hh:mm:ss  Purged: " + kDocs + "FILES.BBS"}}),
            ""},
        // A DOS listing with date, time and size columns after the name: "/" is an
        // ordinary character of the name columns, so each name is the one DOS reads, and
        // the columns become the description; a name listed twice is found in the area.
        RealListCase{
            "DatedDosListing",
            R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file bfc.zip 1234 date=2010-12-15T19:57:00
file ARJ241.EXE 117250 date=2010-12-15T19:57:00
file README 10 date=2010-12-15T19:57:00
list FILES.BBS
bfc.zip  12/15/2010 07:57 PM  1,234 Bytes  Bouncing Fish Chase
ARJ241.EXE  4/02/1993  117,250  ARJ archiver
README   12/15/2010 text
a.zip 1/5/2011 never uploaded
BFC.ZIP  12/16/2010 08:00 AM  listed again
endlist
)",
            "UTIL",
            "FILES/UTIL/FILES.BBS",
            joined({{areaLine("Utilities"), "Found: " + kUtil + "FILES.BBS", ""},
                    present(kUtil + "BFC.ZIP", "12/15/2010 07:57 PM  1,234 Bytes  Bouncing Fi",
                            false),
                    present(kUtil + "ARJ241.EXE", "4/02/1993  117,250  ARJ archiver", false),
                    present(kUtil + "README  ", "12/15/2010 text", false),
                    missing(kUtil + "A.ZIP", "1/5/2011 never uploaded", false),
                    {"", "File: " + kUtil + "BFC.ZIP",
                     "BFC.ZIP        already in current area; refresh not active"},
                    tail(kUtil + "FILES.BBS", 4, 4)}),
            {{"BFC     .ZIP", {"12/15/2010 07:57 PM  1,234 Bytes  Bouncing Fi"}, 1234, kFileDate,
              kPresent},
             {"ARJ241  .EXE", {"4/02/1993  117,250  ARJ archiver"}, 117250, kFileDate, kPresent},
             {"README  ", {"12/15/2010 text"}, 10, kFileDate, kPresent},
             {"A       .ZIP", {"1/5/2011 never uploaded"}, 0, 0, kOffline}},
            joinedEvents({{"-  hh:mm:ss  Found FILES.BB?: " + kUtil + "FILES.BBS", kCreated},
                          firstPresentEvents(kUtil, "BFC.ZIP", "1234", "UTIL"),
                          presentEvents(kUtil, "ARJ241.EXE", "117250"),
                          presentEvents(kUtil, "README  ", "10"),
                          missingEvents(kUtil, "A.ZIP"),
                          {"*  hh:mm:ss  File exists in current area (#0): BFC.ZIP",
                           "$  hh:mm:ss  Refresh-file-record is inactive; BFC.ZIP not updated.",
                           "$  hh:mm:ss  Purged: " + kUtil + "FILES.BBS"}}),
            ""},
        // CR LF, CR alone, LF alone and LF CR in one list; a line with a directory before
        // its description, a line naming a directory of the area and one naming the list
        // itself, none of them taken, so the list is kept; Ctrl-Z.
        RealListCase{
            "MixedLineEndsDirectoriesAndTheListItself",
            R"(config data=DATA/ logs=LOGS/
drive C
area MIX "Mixed" dir=FILES/MIX/ base=MIX
file ONE.ZIP 11 date=2010-12-15T19:57:00
file TWO.ZIP 22 date=2010-12-15T19:57:00
file THREE.ZIP 33 date=2010-12-15T19:57:00
file LAST.ZIP 44 date=2010-12-15T19:57:00
file GONE.ZIP 55 date=2010-12-15T19:57:00
file SUBDIR/INSIDE.TXT 5
list FILES.BBS eol=none
ONE.ZIP  first, CR LF\x0D\x0A
 | its second line, CR\x0D
TWO.ZIP  second, LF\x0A
+its second line, LF\x0A
\x0A
THREE.ZIP  third, LF CR\x0A\x0D
 | after LF CR: its second line\x0D
SUBDIR\  a directory line\x0D\x0A
 | its continuation\x0A
SUBDIR   the directory itself\x0D
FILES.BBS  the list itself\x0A
LAST.ZIP  last one\x0D\x0A\x1A
GONE.ZIP  after Ctrl-Z\x0D\x0A
endlist
)",
            "MIX",
            "FILES/MIX/FILES.BBS",
            joined({{areaLine("Mixed"), "Found: " + kMix + "FILES.BBS", ""},
                    present(kMix + "ONE.ZIP", "first, CR LF", true),
                    present(kMix + "TWO.ZIP", "second, LF", true),
                    present(kMix + "THREE.ZIP", "third, LF CR", true),
                    {"", "Line: \"SUBDIR\\  a d\"  names no file; the list is kept"},
                    {"", "File: " + kMix + "SUBDIR  ",
                     "SUBDIR        is a directory; not imported, the list is kept"},
                    {"", "File: " + kMix + "FILES.BBS",
                     "FILES.BBS     is a FILES.BB? list; not imported, the list is kept"},
                    present(kMix + "LAST.ZIP", "last one", false),
                    tail("", 4, 4)}),
            {{"ONE     .ZIP", {"first, CR LF", "its second line, CR"}, 11, kFileDate, kPresent},
             {"TWO     .ZIP", {"second, LF", "its second line, LF"}, 22, kFileDate, kPresent},
             {"THREE   .ZIP", {"third, LF CR", "after LF CR: its second line"}, 33, kFileDate,
              kPresent},
             {"LAST    .ZIP", {"last one"}, 44, kFileDate, kPresent}},
            joinedEvents(
                {{"-  hh:mm:ss  Found FILES.BB?: " + kMix + "FILES.BBS", kCreated},
                 firstPresentEvents(kMix, "ONE.ZIP", "11", "MIX"),
                 presentEvents(kMix, "TWO.ZIP", "22"),
                 presentEvents(kMix, "THREE.ZIP", "33"),
                 {"!  hh:mm:ss  No file name in list line \"SUBDIR\\  a d\" of " + kMix +
                      "FILES.BBS; list kept",
                  "!  hh:mm:ss  Directory not imported: " + kMix + "SUBDIR  ; list kept",
                  "!  hh:mm:ss  List file not imported: " + kMix + "FILES.BBS; list kept"},
                 presentEvents(kMix, "LAST.ZIP", "44")}),
            "MELDITOR: hint: " + kMix + "FILES.BBS is kept: 3 of its entry lines were not taken: "
            "1 names no file (only a directory or drive before the description): mend it; 1 "
            "names a directory, which no user can download: list files instead; 1 names a "
            "list: take it out; then toss the list again\n"},
        // A list saved by a Windows editor: a byte-order mark before the first entry, and
        // CR CR LF line ends, as a CR LF text gets written again through a text stream.
        RealListCase{
            "WindowsEditorListWithAByteOrderMarkAndCrCrLf",
            R"(config data=DATA/ logs=LOGS/
drive C
area WIN "Windows" dir=FILES/WIN/ base=WIN
file FOO.ZIP 10 date=2010-12-15T19:57:00
file BAR.ZIP 20 date=2010-12-15T19:57:00
list FILES.BBS eol=none
\xEF\xBB\xBFFOO     .ZIP  saved by a Windows editor\x0D\x0D\x0A
             | its second line\x0D\x0D\x0A
BAR.ZIP      the last one\x0D\x0D\x0A
endlist
)",
            "WIN",
            "FILES/WIN/FILES.BBS",
            joined({{areaLine("Windows"), "Found: " + kWin + "FILES.BBS", ""},
                    present(kWin + "FOO.ZIP", "saved by a Windows editor", true),
                    present(kWin + "BAR.ZIP", "the last one", false),
                    tail(kWin + "FILES.BBS", 2, 2)}),
            {{"FOO     .ZIP", {"saved by a Windows editor", "its second line"}, 10, kFileDate,
              kPresent},
             {"BAR     .ZIP", {"the last one"}, 20, kFileDate, kPresent}},
            joinedEvents({{"-  hh:mm:ss  Found FILES.BB?: " + kWin + "FILES.BBS", kCreated},
                          firstPresentEvents(kWin, "FOO.ZIP", "10", "WIN"),
                          presentEvents(kWin, "BAR.ZIP", "20"),
                          {"$  hh:mm:ss  Purged: " + kWin + "FILES.BBS"}}),
            ""},
        // A list a Unix script wrote: TABs after the names and before a continuation line,
        // a TAB inside a description (kept), and names longer than DOS allows. The files
        // with long names are not cut into other names: they stay, with their list, and
        // the hint names the renames. A long name the area does not hold is read as DOS
        // reads its columns.
        RealListCase{
            "UnixScriptListWithTabsAndLongNames",
            R"(config data=DATA/ logs=LOGS/
drive C
area UNIX "Unix" dir=FILES/UNIX/ base=UNIX
file README 6 date=2010-12-15T19:57:00
file FOO.ZIP 7 date=2010-12-15T19:57:00
file my-long-file-name.tar.gz 8 date=2010-12-15T19:57:00
file index.html 9 date=2010-12-15T19:57:00
list FILES.BBS eol=lf
README\x09second
FOO.ZIP\x09first
\x09MORE FOO\x09with a TAB
my-long-file-name.tar.gz  A tarball
index.html  a web page
LONGFILENAME.ZIP Text
endlist
)",
            "UNIX",
            "FILES/UNIX/FILES.BBS",
            joined({{areaLine("Unix"), "Found: " + kUnix + "FILES.BBS", ""},
                    present(kUnix + "README  ", "second", false),
                    present(kUnix + "FOO.ZIP", "first", true),
                    {"", "File: " + kUnix + "my-long-file-name.tar.gz",
                     kIndent + "too long for DOS: rename it to MY-LONG-; the list is kept"},
                    {"", "File: " + kUnix + "index.html",
                     kIndent + "too long for DOS: rename it to INDEX.HTM; the list is kept"},
                    missing(kUnix + "LONGFILE", "NAME.ZIP Text", false),
                    tail("", 3, 2)}),
            {{"README  ", {"second"}, 6, kFileDate, kPresent},
             {"FOO     .ZIP", {"first", "MORE FOO\twith a TAB"}, 7, kFileDate, kPresent},
             {"LONGFILE", {"NAME.ZIP Text"}, 0, 0, kOffline}},
            joinedEvents(
                {{"-  hh:mm:ss  Found FILES.BB?: " + kUnix + "FILES.BBS", kCreated},
                 firstPresentEvents(kUnix, "README  ", "6", "UNIX"),
                 presentEvents(kUnix, "FOO.ZIP", "7"),
                 {"!  hh:mm:ss  Name longer than DOS allows, not imported: " + kUnix +
                      "my-long-file-name.tar.gz (rename it to MY-LONG-); list kept",
                  "!  hh:mm:ss  Name longer than DOS allows, not imported: " + kUnix +
                      "index.html (rename it to INDEX.HTM); list kept"},
                 missingEvents(kUnix, "LONGFILE")}),
            "MELDITOR: hint: " + kUnix + "FILES.BBS is kept: 2 of its entry lines were not taken: "
            "2 name files longer than DOS allows, which the BBS cannot serve: rename each to "
            "an 8.3 name and list it so, as my-long-file-name.tar.gz to MY-LONG-, index.html "
            "to INDEX.HTM; then toss the list again\n",
            0,
            {"FILES/UNIX/my-long-file-name.tar.gz", "FILES/UNIX/index.html"}},
        // A documentation collection whose list names one directory per document: each
        // stays with its description in the kept list.
        RealListCase{
            "DocumentationCollectionListingDirectories",
            R"(config data=DATA/ logs=LOGS/
drive C
area DOCS "Documents" dir=FILES/DOCS/ base=DOCS
file manual/index.txt 5
file user-guide/index.txt 5
file notes.txt 4 date=2010-12-15T19:57:00
list FILES.BBS eol=lf
manual       The manual
user-guide   The user guide
notes.txt    Notes
endlist
)",
            "DOCS",
            "FILES/DOCS/FILES.BBS",
            joined({{areaLine("Documents"), "Found: " + kDocs + "FILES.BBS", ""},
                    {"", "File: " + kDocs + "MANUAL  ",
                     "MANUAL        is a directory; not imported, the list is kept"},
                    {"", "File: " + kDocs + "user-guide",
                     "user-guide    is a directory; not imported, the list is kept"},
                    present(kDocs + "NOTES.TXT", "Notes", false),
                    tail("", 1, 1)}),
            {{"NOTES   .TXT", {"Notes"}, 4, kFileDate, kPresent}},
            joinedEvents({{"-  hh:mm:ss  Found FILES.BB?: " + kDocs + "FILES.BBS",
                           "!  hh:mm:ss  Directory not imported: " + kDocs + "MANUAL  ; list kept",
                           "!  hh:mm:ss  Directory not imported: " + kDocs + "user-guide; list kept",
                           kCreated},
                          firstPresentEvents(kDocs, "NOTES.TXT", "4", "DOCS")}),
            "MELDITOR: hint: " + kDocs + "FILES.BBS is kept: 2 of its entry lines were not taken: "
            "2 name directories, which no user can download: list files instead; then toss the "
            "list again\n"},
        // A NUL in the name columns: the line names no file, and nothing on disk is looked
        // up, measured, moved or deleted for it (FOO stays as it is).
        RealListCase{
            "NulInTheNameColumns",
            R"(config data=DATA/ logs=LOGS/
drive C
area ZERO "Zero" dir=FILES/ZERO/ base=ZERO
file FOO "foo"
file BAR.ZIP 5 date=2010-12-15T19:57:00
list FILES.BBS
FOO\x00.ZIP  a NUL in the name
\x00LEADING  a leading NUL
BAR.ZIP      after them
endlist
)",
            "ZERO",
            "FILES/ZERO/FILES.BBS",
            joined({{areaLine("Zero"), "Found: " + kNul + "FILES.BBS", ""},
                    {"", "Line: \"FOO^@.ZIP  a\"  names no file; the list is kept"},
                    {"", "Line: \"^@LEADING  a\"  names no file; the list is kept"},
                    present(kNul + "BAR.ZIP", "after them", false),
                    tail("", 1, 1)}),
            {{"BAR     .ZIP", {"after them"}, 5, kFileDate, kPresent}},
            joinedEvents({{"-  hh:mm:ss  Found FILES.BB?: " + kNul + "FILES.BBS",
                           "!  hh:mm:ss  No file name in list line \"FOO^@.ZIP  a\" of " + kNul +
                               "FILES.BBS; list kept",
                           "!  hh:mm:ss  No file name in list line \"^@LEADING  a\" of " + kNul +
                               "FILES.BBS; list kept",
                           kCreated},
                          firstPresentEvents(kNul, "BAR.ZIP", "5", "ZERO")}),
            "MELDITOR: hint: " + kNul + "FILES.BBS is kept: 2 of its entry lines were not taken: "
            "2 hold a NUL byte in their first 12 characters: mend them; then toss the list "
            "again\n",
            0,
            {"FILES/ZERO/FOO"}},
        // A duplicate that cannot be moved (read-only in its area): the file stays, its
        // list too, and the run's exit code says so.
        RealListCase{
            "DuplicateThatCannotBeMoved",
            kReadOnlyDuplicate,
            "UTIL",
            "FILES/GAMES/FILES.BBS",
            joined({{areaLine("Utilities"), "Found: " + kUtil + "FILES.BBS", ""},
                    present(kUtil + "ARJ.EXE", "the archiver", false),
                    {"Removing: " + kUtil + "FILES.BBS", "",
                     "Base #" + dots(4) + "2: Games" + std::string(35, ' '),
                     "Found: " + kGames + "FILES.BBS", "", "", "File: " + kGames + "ARJ.EXE",
                     "ARJ.EXE       already exists in file area# 0",
                     "Error while moving file... " + kGames + "ARJ.EXE is read-only",
                     kIndent + "not moved: the file stays, the list is kept"},
                    tail("", 1, 1)}),
            {{"ARJ     .EXE", {"the archiver"}, 10, kFileDate, kPresent}},
            joinedEvents({{"-  hh:mm:ss  Found FILES.BB?: " + kUtil + "FILES.BBS", kCreated},
                          firstPresentEvents(kUtil, "ARJ.EXE", "10", "UTIL"),
                          {"$  hh:mm:ss  Purged: " + kUtil + "FILES.BBS",
                           "-  hh:mm:ss  Found FILES.BB?: " + kGames + "FILES.BBS",
                           "*  hh:mm:ss  Duplicate file: " + kGames + "ARJ.EXE",
                           "$  hh:mm:ss  Moving duplicate file to: C:\\DUPES\\",
                           // A read-only file counts as missing to the presence check.
                           "?  hh:mm:ss  file does not exist: " + kGames + "ARJ.EXE",
                           "-  hh:mm:ss  Making offline entry for: ARJ.EXE",
                           "!  hh:mm:ss  Duplicate not moved: " + kGames + "ARJ.EXE; list kept"}}),
            "MELDITOR: hint: " + kGames + "FILES.BBS is kept: 1 of its entry lines was not taken: "
            "1 names a duplicate that could not be moved to C:\\DUPES\\: mend what the console "
            "showed; then toss the list again\n",
            74,
            {"FILES/GAMES/ARJ.EXE"},
            {"-T", "-M\"C:\\DUPES\\\""}},
        // The same duplicate under -V: a read-only file cannot be purged, so it stays
        // listed, and the run's exit code says so.
        RealListCase{
            "DuplicateThatCannotBePurged",
            kReadOnlyDuplicate,
            "UTIL",
            "FILES/GAMES/FILES.BBS",
            joined({{areaLine("Utilities"), "Found: " + kUtil + "FILES.BBS", ""},
                    present(kUtil + "ARJ.EXE", "the archiver", false),
                    {"Removing: " + kUtil + "FILES.BBS", "",
                     "Base #" + dots(4) + "2: Games" + std::string(35, ' '),
                     "Found: " + kGames + "FILES.BBS", "", "", "File: " + kGames + "ARJ.EXE",
                     "ARJ.EXE       already exists in file area# 0",
                     kIndent + "not purged: the file stays, the list is kept"},
                    tail("", 1, 1)}),
            {{"ARJ     .EXE", {"the archiver"}, 10, kFileDate, kPresent}},
            joinedEvents({{"-  hh:mm:ss  Found FILES.BB?: " + kUtil + "FILES.BBS", kCreated},
                          firstPresentEvents(kUtil, "ARJ.EXE", "10", "UTIL"),
                          {"$  hh:mm:ss  Purged: " + kUtil + "FILES.BBS",
                           "-  hh:mm:ss  Found FILES.BB?: " + kGames + "FILES.BBS",
                           "*  hh:mm:ss  Duplicate file: " + kGames + "ARJ.EXE",
                           "$  hh:mm:ss  Purged duplicate file: " + kGames + "ARJ.EXE",
                           "?  hh:mm:ss  file does not exist: " + kGames + "ARJ.EXE",
                           "-  hh:mm:ss  Making offline entry for: ARJ.EXE",
                           "!  hh:mm:ss  Duplicate not purged: " + kGames +
                               "ARJ.EXE; list kept"}}),
            "MELDITOR: hint: " + kGames + "FILES.BBS is kept: 1 of its entry lines was not taken: "
            "1 names a duplicate that could not be purged (read-only, or the host refused): "
            "mend that; then toss the list again\n",
            74,
            {"FILES/GAMES/ARJ.EXE"},
            {"-T", "-V"}}),
    [](const ::testing::TestParamInfo<RealListCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(WindowsTexts, AByteOrderMarkStartingAFileIdDizIsNoText) {
  // The archive's FILE_ID.DIZ comes from a Windows editor: its mark is not part of the
  // description's first line, and its CR CR LF line ends end one line each.
  build(R"(config data=DATA/ logs=LOGS/
drive C
archiver ZIP : C:\UTIL\PKUNZIP.EXE -o -e~-a
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive WIN.ZIP zip
member FILE_ID.DIZ
\xEF\xBB\xBFSaved by Notepad\x0D
 its second line\x0D
endmember
endarchive
list FILES.BBS
WIN.ZIP  the list's words
endlist
)");
  ChildRunResult result = run({"-T"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  std::vector<Stored> records = stored("UTIL");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].lines, (std::vector<std::string>{"Saved by Notepad", " its second line"}));
  EXPECT_FALSE(exists("FILES/UTIL/FILES.BBS"));
}

TEST_F(SlashedNames, NeverReachAFileInASubdirectory) {
  // "AB 12/15" is the name DOS reads from these columns. On this host its "/" would lead
  // into the directory "AB 12": the file there is never looked at, moved or deleted. The
  // first area makes an offline record for the name, the second finds it a duplicate and
  // purges nothing.
  build(R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file "AB 12/15" "a file in a subdirectory"
list FILES.BBS
AB 12/15/2010 a date after a short name
endlist
area GAMES "Games" dir=FILES/GAMES/ base=GAMES
file "AB 12/15" "another one"
list FILES.BBS
AB 12/15/2010 the same line again
endlist
)");
  ChildRunResult result = run({"-V"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  Rows walk = walkRows(result);
  EXPECT_NE(std::find(walk.begin(), walk.end(), entryRow("/2010 a date after a short name", false)),
            walk.end());
  EXPECT_NE(std::find(walk.begin(), walk.end(), "AB 12/15      already exists in file area# 0"),
            walk.end());
  EXPECT_EQ(stored("UTIL"),
            (std::vector<Stored>{{"AB 12/15", {"/2010 a date after a short name"}, 0, 0, kOffline}}));
  EXPECT_FALSE(exists("DATA/GAMES.FB"));
  EXPECT_EQ(readFile("FILES/UTIL/AB 12/15"), "a file in a subdirectory");
  EXPECT_EQ(readFile("FILES/GAMES/AB 12/15"), "another one");
  EXPECT_TRUE(std::filesystem::is_empty(path("DUPES")));
  EXPECT_EQ(view({"check"}).exitCode, 0);
}

}  // namespace
