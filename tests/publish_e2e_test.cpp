// Publishing a tossed file base with mldview: export gives back a FILES.BBS that tosses
// into the same records, allfiles and html list every record once, and nothing of the
// file base changes on the way.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "records/ext_desc_record.h"
#include "records/file_record.h"
#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

// What a list carries of a record: its name, its description lines, its offline state.
struct Carried {
  std::string name;
  std::vector<std::string> lines;
  bool offline = false;

  bool operator==(const Carried&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Carried& c) {
  out << "[" << c.name << (c.offline ? " offline" : "") << "]";
  for (const auto& line : c.lines) out << " |" << line << "|";
  return out;
}

bool isContinuationChar(char c) { return c == ' ' || c == '+' || c == ':' || c == '>' || c == '|'; }

// A line as the list reader takes it back: the main description without its leading
// blanks; a further line of more than one character without its leading blanks and
// continuation characters.
std::string readBack(std::string line, bool main) {
  if (main) return line.substr(std::min(line.find_first_not_of(' '), line.size()));
  if (line.size() <= 1) return line;
  std::size_t lead = 0;
  while (lead < line.size() && isContinuationChar(line[lead])) ++lead;
  return line.substr(lead);
}

class PublishTest : public InstallationTest {
 protected:
  ChildRunResult view(const std::vector<std::string>& arguments) {
    return runView(arguments, {{"MLDBBSNAME", "The Night Owl BBS"}});
  }

  std::vector<Carried> carried(const std::string& base) const {
    std::vector<Carried> out;
    std::vector<ExtDescRecord> exts = extDescRecords("DATA/" + base + ".FBE");
    for (const FileRecord& r : fileRecords("DATA/" + base + ".FB")) {
      Carried c{r.name.str(), {r.description.str()}, (r.flags & FileFlag::kOffline) != 0};
      for (std::int32_t at = r.extDescIndex; at >= 0 && static_cast<std::size_t>(at) < exts.size();
           at = exts[static_cast<std::size_t>(at)].next) {
        for (const auto& line : exts[static_cast<std::size_t>(at)].lines) c.lines.push_back(line.str());
      }
      while (c.lines.size() > 1 && c.lines.back().empty()) c.lines.pop_back();
      out.push_back(c);
    }
    return out;
  }

  // Exports every area, empties the file base (the files stay), puts each export in its
  // area's directory as FILES.BBS and tosses them with -F: the records must come back as
  // the list reader takes back each line.
  void expectRoundTrip(const std::map<std::string, std::string>& areaDirs) {
    std::map<std::string, std::vector<Carried>> before;
    for (const auto& [base, dir] : areaDirs) {
      before[base] = carried(base);
      ChildRunResult exported = view({"export", base, "-o", path(base + ".LST").string()});
      ASSERT_EQ(exported.exitCode, 0) << exported.standardError;
      EXPECT_EQ(exported.standardError, "");
    }
    for (const auto& [base, dir] : areaDirs) {
      fs::remove(path("DATA/" + base + ".FB"));
      fs::remove(path("DATA/" + base + ".FBE"));
      fs::rename(path(base + ".LST"), path(dir + "FILES.BBS"));
    }
    fs::remove(path("DATA/FILES.IDX"));
    ChildRunResult toss = run({"-F"}, {}, 600);
    ASSERT_EQ(toss.exitCode, 0) << toss.standardError;
    for (const auto& [base, dir] : areaDirs) {
      std::vector<Carried> expected = before[base];
      for (Carried& c : expected) {
        for (std::size_t k = 0; k < c.lines.size(); ++k) c.lines[k] = readBack(c.lines[k], k == 0);
        while (c.lines.size() > 1 && c.lines.back().empty()) c.lines.pop_back();
      }
      std::vector<Carried> after = carried(base);
      ASSERT_EQ(after.size(), expected.size()) << base;
      for (std::size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i], expected[i]) << base << " record " << i;
      }
    }
  }

  // Rewrites line `slot` (0 to 4) of the named record's first .FBE record.
  void setExtLine(const std::string& base, const std::string& paddedName, std::size_t slot,
                  const std::string& text) {
    std::string bytes = readFile("DATA/" + base + ".FBE");
    for (std::size_t at = 0; at + ExtDescRecord::kSize <= bytes.size(); at += ExtDescRecord::kSize) {
      std::span<std::uint8_t> record(reinterpret_cast<std::uint8_t*>(bytes.data()) + at,
                                     ExtDescRecord::kSize);
      ExtDescRecord ext = decodeExtDescRecord(record);
      if (ext.name.view() != paddedName) continue;
      ext.lines[slot] = text;
      encodeExtDescRecord(ext, record);
      writeFile("DATA/" + base + ".FBE", bytes);
      return;
    }
    ADD_FAILURE() << paddedName << " has no extended description";
  }

  static std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

// The sample's QEdit description comes from its FILE_ID.DIZ, whose further lines begin
// with a blank; two more lines begin with continuation characters and one is a lone "+".
// Export keeps them as they are; the list reader takes their leading characters off.
TEST_F(PublishTest, ExportTossesBackIntoTheSameRecords) {
  build(sampleDescription());
  ASSERT_EQ(run({"-T"}).exitCode, 0);
  setExtLine("UTIL", "QEDIT   .ZIP", 2, "|> piped and quoted");
  setExtLine("UTIL", "QEDIT   .ZIP", 3, "+");
  std::vector<Carried> util = carried("UTIL");
  ASSERT_EQ(util[3].lines.size(), 5u);
  EXPECT_EQ(util[3].lines[1], " Edits files of any size, with macros,");

  ChildRunResult list = view({"export", "UTIL"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_NE(list.standardOutput.find("QEDIT.ZIP    QEdit Advanced 3.0 - the fast text editor\r\n"
                                     "              Edits files of any size, with macros,\r\n"),
            std::string::npos) << list.standardOutput;
  EXPECT_NE(list.standardOutput.find("\r\n             |> piped and quoted\r\n+\r\n"), std::string::npos);
  EXPECT_NE(list.standardOutput.find("MISSING.ZIP  A file the sysop listed but never uploaded\r\n"),
            std::string::npos);
  expectRoundTrip({{"UTIL", "FILES/UTIL/"}, {"GAMES", "FILES/GAMES/"}, {"CDROM", "FILES/CD/"}});
  EXPECT_EQ(carried("UTIL")[3].lines[3], "piped and quoted");
  EXPECT_EQ(carried("UTIL")[3].lines[4], "+");
  EXPECT_TRUE(carried("UTIL")[2].offline);
}

TEST_F(PublishTest, ExportOfTenThousandRecordsTossesBackExactly) {
  build("config data=DATA/ logs=LOGS/ swap=0 points=2,10,3\n"
        "drive C\n"
        "area GEN \"Generated\" dir=FILES/GEN/ base=GEN\n"
        "genlist FILES.BBS 10000 GEN\n");
  // Every hundredth file is not there: an offline entry both times.
  for (int i = 100; i <= 10000; i += 100) {
    char name[16];
    std::snprintf(name, sizeof name, "GEN%05d.ZIP", i);
    ASSERT_TRUE(fs::remove(path(std::string("FILES/GEN/") + name))) << name;
  }
  ASSERT_EQ(run({"-F"}, {}, 600).exitCode, 0);
  std::vector<Carried> before = carried("GEN");
  ASSERT_EQ(before.size(), 10000u);
  EXPECT_TRUE(before[99].offline);
  EXPECT_EQ(before[0].lines.size(), 2u);
  expectRoundTrip({{"GEN", "FILES/GEN/"}});
}

TEST_F(PublishTest, ExportNamesWhatItCannotWrite) {
  build(sampleDescription());
  ASSERT_EQ(view({"export"}).exitCode, 2);
  ChildRunResult missing = view({"export", "NOSUCH"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.standardError.find("mldview: no area NOSUCH"), std::string::npos);
  ChildRunResult nowhere = view({"export", "1", "-o", path("NOWHERE/FILES.BBS").string()});
  EXPECT_EQ(nowhere.exitCode, 2);
  EXPECT_NE(nowhere.standardError.find("mldview: cannot write"), std::string::npos);
  // An area that never had an upload is an empty list.
  ChildRunResult empty = view({"export", "CDROM"});
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_EQ(empty.standardOutput, "");
}

TEST_F(PublishTest, AllfilesListsEveryRecordOnce) {
  build(sampleDescription());
  ASSERT_EQ(run({"-T"}).exitCode, 0);
  const std::string before = readFile("DATA/UTIL.FB") + readFile("DATA/FILES.IDX");
  ChildRunResult all = view({"allfiles", "-o", path("ALLFILES.TXT").string()});
  ASSERT_EQ(all.exitCode, 0) << all.standardError;
  const std::string text = readFile("ALLFILES.TXT");
  EXPECT_EQ(text.rfind("The Night Owl BBS\r\nAll files as of ", 0), 0u) << text;
  for (const char* name : {"PKZIP204.EXE", "ARJ241.EXE", "MISSING.ZIP", "QEDIT.ZIP", "LIST.ARJ",
                           "DOOM.ZIP", "BFC.ZIP", "CHESS.EXE"}) {
    EXPECT_EQ(count(text, std::string("\r\n") + name + " "), 1u) << name;
  }
  EXPECT_NE(text.find("\r\nMISSING.ZIP     offline "), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n                                   Edits files of any size"), std::string::npos);
  EXPECT_NE(text.find("\r\nArea 1: Utilities and Tools\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nArea 3: Shareware CD\r\n"), std::string::npos);
  // The totals are those of the files in the areas' directories, whatever archiver wrote
  // the archives among them.
  const auto bytesOf = [this](const std::string& dir, const std::vector<std::string>& names) {
    std::uintmax_t total = 0;
    for (const std::string& name : names) total += fs::file_size(path(dir + name));
    return total;
  };
  const std::uintmax_t util =
      bytesOf("FILES/UTIL/", {"PKZIP204.EXE", "ARJ241.EXE", "QEDIT.ZIP", "LIST.ARJ"});
  const std::string utilBytes = std::to_string(util);
  const std::string allBytes =
      std::to_string(util + bytesOf("FILES/GAMES/", {"DOOM.ZIP", "bfc.zip", "chess.exe"}));
  EXPECT_NE(text.find("\r\nArea 1: 5 files, " + utilBytes + " bytes\r\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\nTotal: 8 files, " + allBytes + " bytes in 3 areas\r\n"),
            std::string::npos);
  EXPECT_EQ(count(text, "\n"), count(text, "\r\n"));
  EXPECT_EQ(readFile("DATA/UTIL.FB") + readFile("DATA/FILES.IDX"), before);

  // Every file was uploaded just now: the last day holds them all, a later day none.
  ChildRunResult recent = view({"allfiles", "--since", "1", "--utf8"});
  EXPECT_EQ(recent.exitCode, 0);
  EXPECT_NE(recent.standardOutput.find("\nTotal: 8 files, " + allBytes + " bytes in 2 areas\n"),
            std::string::npos) << recent.standardOutput;
  EXPECT_EQ(recent.standardOutput.find('\r'), std::string::npos);
  ChildRunResult none = view({"allfiles", "--since", "2038-01-01"});
  EXPECT_NE(none.standardOutput.find("Total: 0 files, 0 bytes in 0 areas"), std::string::npos);
  EXPECT_EQ(none.standardOutput.find("Area "), std::string::npos);
  for (const char* bad : {"yesterday", "2026-02-30", "-3"}) {
    ChildRunResult result = view({"allfiles", "--since", bad});
    EXPECT_EQ(result.exitCode, 2) << bad;
    EXPECT_NE(result.standardError.find("mldview: --since takes a date"), std::string::npos) << bad;
  }
}

TEST_F(PublishTest, HtmlWritesAPagePerAreaAndAnIndex) {
  build(sampleDescription());
  ASSERT_EQ(run({"-T"}).exitCode, 0);
  // An uploader's description that tries to be markup.
  setExtLine("UTIL", "QEDIT   .ZIP", 2, "<script>x</script>\"'&amp;");
  fs::create_directories(path("WWW"));
  writeFile("WWW/area-1.html", "an old page");
  ChildRunResult html = view({"html", path("WWW").string()});
  ASSERT_EQ(html.exitCode, 0) << html.standardError;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path("WWW"))) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"area-1.html", "area-2.html", "area-3.html",
                                             "catalogue.css", "index.html"}));
  const std::string index = readFile("WWW/index.html");
  for (const char* page : {"area-1.html", "area-2.html", "area-3.html"}) {
    EXPECT_EQ(count(index, std::string("<a href=\"") + page + "\">"), 1u) << page;
  }
  EXPECT_EQ(index.find("<script"), std::string::npos);
  const std::string util = readFile("WWW/area-1.html");
  for (const char* name : {"PKZIP204.EXE", "ARJ241.EXE", "MISSING.ZIP", "QEDIT.ZIP", "LIST.ARJ"}) {
    EXPECT_EQ(count(util, std::string("<td class=\"name\">") + name + "</td>"), 1u) << name;
  }
  EXPECT_NE(util.find("&lt;script&gt;x&lt;/script&gt;&quot;&#39;&amp;amp;"), std::string::npos);
  EXPECT_EQ(util.find("<script"), std::string::npos);
  EXPECT_EQ(view({"html", path("NOWHERE").string()}).exitCode, 2);
}

// The first headless Chromium of Debian's packages that is installed, or empty.
// A browser of this host that loads a page headless and prints its DOM: Debian's Chromium,
// or on Windows Edge or Chrome (a Linux program, which Wine shows at the same paths, cannot
// run there).
std::string headlessBrowser() {
#if defined(_WIN32)
  const char* const candidates[] = {
      "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
      "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe",
      "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"};
#else
  const char* const candidates[] = {"/usr/bin/chromium-headless-shell",
                                    "/usr/lib/chromium/chrome-headless-shell",
                                    "/usr/lib/chromium-headless-shell/chrome-headless-shell",
                                    "/usr/bin/chromium"};
#endif
  for (const char* candidate : candidates) {
    if (fs::exists(candidate)) return candidate;
  }
  return {};
}

// The page's file URL: file:///C:/DIR/PAGE on Windows, file:///DIR/PAGE elsewhere.
std::string fileUrl(const fs::path& page) {
  std::string path = page.generic_string();
  return path.front() == '/' ? "file://" + path : "file:///" + path;
}

// The text a page shows, from the DOM the browser built: the tags left out, the
// character references it writes back turned into their characters.
std::string renderedText(const std::string& dom) {
  std::string text;
  bool inTag = false;
  for (char c : dom) {
    if (c == '<') inTag = true;
    if (!inTag) text += c;
    if (c == '>') inTag = false;
  }
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    bool replaced = false;
    for (auto [reference, character] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                        {"&nbsp;", "\u00a0"}, {"&amp;", "&"}}) {
      std::string_view ref(reference);
      if (text.compare(at, ref.size(), ref) == 0) {
        out += character;
        at += ref.size() - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[at];
  }
  return out;
}

std::size_t elementCount(const std::string& dom, const std::string& tag) {
  std::size_t n = 0;
  for (std::size_t at = dom.find("<" + tag); at != std::string::npos; at = dom.find("<" + tag, at + 1)) {
    char after = at + tag.size() + 1 < dom.size() ? dom[at + tag.size() + 1] : ' ';
    if (after == ' ' || after == '>') ++n;
  }
  return n;
}

// The pages in a real browser, with no network: each area page shows every record's name
// and description lines as their text, the hostile ones included, and holds exactly the
// elements the catalogue writes; the index links to every area page.
TEST_F(PublishTest, PagesRenderEveryRecordAndNoHostileMarkupInABrowser) {
  const std::string browser = headlessBrowser();
  if (browser.empty()) {
    GTEST_SKIP() << "no headless browser installed (scripts/install-deps installs "
                    "chromium-headless-shell; on Windows Edge or Chrome): the pages were not "
                    "loaded in a browser";
  }
  build(sampleDescription());
  ASSERT_EQ(run({"-T"}).exitCode, 0);
  const std::vector<std::string> hostile = {
      "<script>document.write('owned')</script>",
      "\"><img src=x onerror=alert(1)>",
      "</td></tr></table><b>bold</b>",
      "&amp; &lt;b&gt; \xC9\xCD\xBB \xB3\xDB\xB0 caf\x82",
      "|0BBlue `0CRed @X1FMCI ~01tilde",
  };
  for (std::size_t slot = 0; slot < hostile.size(); ++slot) {
    setExtLine("UTIL", "QEDIT   .ZIP", slot, hostile[slot]);
  }
  fs::create_directories(path("WWW"));
  ChildRunResult html = view({"html", path("WWW").string()});
  ASSERT_EQ(html.exitCode, 0) << html.standardError;

  auto load = [&](const std::string& page) {
    ChildRunRequest request;
    request.program = browser;
    request.arguments = {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                         "--proxy-server=127.0.0.1:9", "--host-resolver-rules=MAP * ~NOTFOUND",
                         "--user-data-dir=" + path("PROFILE").string(), "--dump-dom",
                         fileUrl(path("WWW/" + page))};
#if defined(_WIN32)
    const char* systemRoot = std::getenv("SystemRoot");
    const std::string profile = path("PROFILE").string();
    request.environment = {{"SystemRoot", systemRoot != nullptr ? systemRoot : "C:\\Windows"},
                           {"TEMP", profile}, {"TMP", profile}, {"LOCALAPPDATA", profile}};
#else
    request.environment = {{"HOME", path("PROFILE").string()}, {"PATH", "/usr/bin:/bin"}};
#endif
    request.timeoutSeconds = 120;
    ChildRunResult result = runChild(request);
    EXPECT_TRUE(result.started && !result.timedOut) << page;
    EXPECT_NE(result.standardOutput.find("</html>"), std::string::npos)
        << page << ": " << result.standardError;
    return result.standardOutput;
  };

  const std::map<std::string, std::string> pages = {
      {"area-1.html", "UTIL"}, {"area-2.html", "GAMES"}, {"area-3.html", "CDROM"}};
  for (const auto& [page, base] : pages) {
    const std::string dom = load(page);
    const std::string text = renderedText(dom);
    std::vector<Carried> records = carried(base);
    for (const Carried& record : records) {
      std::string name = record.name;
      name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
      EXPECT_NE(text.find(name), std::string::npos) << page << ": " << name;
      for (const std::string& line : record.lines) {
        EXPECT_NE(text.find(cp437ToUtf8(line)), std::string::npos) << page << ": " << line;
      }
    }
    // One row a record under the heading row, four cells in each, and nothing else.
    EXPECT_EQ(elementCount(dom, "tr"), records.size() + 1) << page;
    EXPECT_EQ(elementCount(dom, "td"), 4 * records.size()) << page;
    for (const char* tag : {"script", "img", "b", "style", "iframe"}) {
      EXPECT_EQ(elementCount(dom, tag), 0u) << page << " has a " << tag;
    }
    EXPECT_EQ(elementCount(dom, "table"), 1u) << page;
    EXPECT_EQ(dom.find("owned</"), std::string::npos) << page;
  }
  EXPECT_NE(renderedText(load("area-1.html")).find("\u2554\u2550\u2557 \u2502\u2588\u2591 caf\u00e9"),
            std::string::npos);

  const std::string index = load("index.html");
  for (const auto& [page, base] : pages) {
    EXPECT_NE(index.find("<a href=\"" + page + "\">"), std::string::npos) << page;
  }
  EXPECT_EQ(elementCount(index, "a"), pages.size());
}

}  // namespace
