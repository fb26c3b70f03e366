// Publishing never reports success for output it did not write: standard output that
// cannot be written, a directory that is none, a damaged .FBE, a disk that fills while a
// catalogue is written, a --since date at the edge of what a record holds, and a record
// whose name no list can carry back. Each ends with a line on standard error and an exit
// code other than 0, and leaves what stood before.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "records/file_record.h"
#include "tests/installation_fixture.h"
#include "tests/record_bytes.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kCannotWriteOutput = "mldview: cannot write standard output (DOS error 101)\n";

class PublishFaultTest : public InstallationTest {
 protected:
  ~PublishFaultTest() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) shell("umount '" + *it + "'");
  }

  ChildRunResult view(const std::vector<std::string>& arguments) { return runView(arguments); }

  // mldview with its standard output sent where `redirect` says ("> /dev/full"), by a shell.
  ChildRunResult viewRedirected(const std::vector<std::string>& arguments,
                                const std::string& redirect) {
    ChildRunRequest request;
    request.program = "/bin/sh";
    request.arguments = {"-c", "exec \"$0\" \"$@\" " + redirect, MLDVIEW_BINARY};
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    request.workingDirectory = root().string();
    request.environment = {{"PATH", "/usr/bin:/bin"},
                           {"QUORVANE", tree().quorvane},
                           {"MLDDRIVES", tree().mlddrives}};
    ChildRunResult result = runChild(request);
    EXPECT_TRUE(result.started);
    return result;
  }

  bool shell(const std::string& command) {
    ChildRunResult result =
        runChild(ChildRunRequest{"/bin/sh", {"-c", command}, {{"PATH", "/usr/bin:/bin"}}, root().string()});
    return result.exitCode == 0;
  }

  // A new directory on a small filesystem of its own; false when this host lets no test
  // mount one.
  bool smallFilesystemAt(const std::string& relative, const std::string& size) {
#if defined(_WIN32)
    static_cast<void>(relative);  // Windows mounts no tmpfs
    static_cast<void>(size);
    return false;
#else
    fs::create_directories(path(relative));
    if (!shell("mount -t tmpfs -o size=" + size + " tmpfs '" + path(relative).string() + "'")) {
      return false;
    }
    mounts_.push_back(path(relative).string());
    return true;
#endif
  }

  // Fills the filesystem of the directory, then frees `pages` pages of 4 KiB of it.
  void fillLeaving(const std::string& dir, std::uintmax_t pages) {
    const fs::path filler = path(dir + "/FILLER");
    {
      std::ofstream out(filler, std::ios::binary | std::ios::app);
      const std::string block(4096, 'x');
      while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
      }
    }
    std::uintmax_t size = fs::file_size(filler) / 4096 * 4096;
    fs::resize_file(filler, size > pages * 4096 ? size - pages * 4096 : 0);
  }

  // Every file of a directory with its bytes, the filler aside.
  std::map<std::string, std::string> filesIn(const std::string& dir) const {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(path(dir))) {
      const std::string name = entry.path().filename().string();
      if (name != "FILLER") out[name] = readFile(dir + "/" + name);
    }
    return out;
  }

  // Gives record `at` of the .FB the stored name `name` (12 bytes at most, NULs kept).
  void renameRecord(const std::string& base, std::size_t at, const std::string& name) {
    std::vector<FileRecord> records = fileRecords("DATA/" + base + ".FB");
    ASSERT_LT(at, records.size());
    records[at].name = std::string_view(name);
    std::string bytes;
    for (const FileRecord& record : records) bytes += fileRecordBytes(record);
    writeFile("DATA/" + base + ".FB", bytes);
  }

  std::vector<std::string> mounts_;
};

// Every command, its standard output on a device that takes nothing: a line on standard
// error and exit code 2, as a file named with -o that cannot be written gives.
TEST_F(PublishFaultTest, StandardOutputThatCannotBeWrittenEndsEveryCommandWithExitCode2) {
#if defined(_WIN32)
  GTEST_SKIP() << "no /dev/full on Windows";
#else
  build(sampleDescription());
  ASSERT_EQ(run({"-T"}).exitCode, 0);
  const std::vector<std::vector<std::string>> commands = {
      {"areas"},    {"list", "1"}, {"index"},    {"check"},
      {"export", "1"}, {"allfiles"}, {"allfiles", "--since", "7", "--utf8"}};
  for (const auto& command : commands) {
    ASSERT_EQ(viewRedirected(command, ">/dev/null").exitCode, 0) << command[0];
    ChildRunResult full = viewRedirected(command, ">/dev/full");
    EXPECT_EQ(full.exitCode, 2) << command[0];
    EXPECT_EQ(full.standardError, kCannotWriteOutput) << command[0];
  }
#endif
}

// A catalogue far larger than the disk's room, to standard output and with -o: the first
// is cut where the disk filled, the second leaves nothing behind, both end with exit 2.
TEST_F(PublishFaultTest, ACatalogueOnAFullDiskEndsWithExitCode2AndNoFileLeftWithMinusO) {
  build(sampleDescription());
  ASSERT_EQ(run({"-T"}).exitCode, 0);
  if (!smallFilesystemAt("OUT", "256k")) GTEST_SKIP() << "no tmpfs mount on this host";
  // 20,000 records: a catalogue of some megabytes, written in whole blocks on a second thread.
  const std::string records = readFile("DATA/UTIL.FB");
  std::string many;
  for (int k = 0; k < 4000; ++k) many += records;
  writeFile("DATA/UTIL.FB", many);

  ChildRunResult piped = viewRedirected({"allfiles"}, ">OUT/ALLFILES.TXT");
  EXPECT_EQ(piped.exitCode, 2);
  EXPECT_EQ(piped.standardError, kCannotWriteOutput);
  fs::remove(path("OUT/ALLFILES.TXT"));

  writeFile("OUT/ALLFILES.TXT", "the old catalogue");
  ChildRunResult named = view({"allfiles", "-o", path("OUT/ALLFILES.TXT").string()});
  EXPECT_EQ(named.exitCode, 2);
  EXPECT_NE(named.standardError.find("mldview: cannot write "), std::string::npos)
      << named.standardError;
  EXPECT_EQ(filesIn("OUT"), (std::map<std::string, std::string>{{"ALLFILES.TXT", "the old catalogue"}}));
}

// However little room the disk has, a run leaves the old catalogue as it stood or the new
// one whole: never some new pages beside old ones, never a page's new name.
TEST_F(PublishFaultTest, HtmlOnAFullDiskLeavesTheOldCatalogueOrTheNewOneWhole) {
  build(sampleDescription());
  ASSERT_EQ(run({"-T"}).exitCode, 0);
  if (!smallFilesystemAt("WWW", "1m")) GTEST_SKIP() << "no tmpfs mount on this host";
  // The catalogue of a base of one area, from before.
  const std::map<std::string, std::string> old = {
      {"index.html", "old index"}, {"area-1.html", "old area 1"}, {"catalogue.css", "old css"}};
  bool failed = false;
  bool written = false;
  for (std::uintmax_t pages = 0; pages <= 32 && !written; ++pages) {
    fs::remove(path("WWW/FILLER"));
    for (const auto& entry : fs::directory_iterator(path("WWW"))) fs::remove(entry.path());
    for (const auto& [name, text] : old) writeFile("WWW/" + name, text);
    fillLeaving("WWW", pages);
    ChildRunResult html = view({"html", path("WWW").string()});
    std::map<std::string, std::string> after = filesIn("WWW");
    if (html.exitCode == 0) {
      written = true;
      std::vector<std::string> names;
      for (const auto& [name, text] : after) names.push_back(name);
      EXPECT_EQ(names, (std::vector<std::string>{"area-1.html", "area-2.html", "area-3.html",
                                                 "catalogue.css", "index.html"}));
      for (const auto& [name, text] : after) {
        if (name != "catalogue.css") {
          EXPECT_NE(text.find("</html>"), std::string::npos) << name;
        }
      }
      EXPECT_NE(after["index.html"].find("area-3.html"), std::string::npos);
    } else {
      failed = true;
      EXPECT_EQ(html.exitCode, 2) << pages;
      EXPECT_NE(html.standardError.find("mldview: cannot write "), std::string::npos)
          << html.standardError;
      EXPECT_EQ(after, old) << "room for " << pages << " pages";
    }
  }
  EXPECT_TRUE(failed);
  EXPECT_TRUE(written);
}

// An empty DIR would name the root; a missing one is named as missing.
TEST_F(PublishFaultTest, HtmlTakesOnlyADirectoryThatIsThere) {
  build(sampleDescription());
  ASSERT_EQ(run({"-T"}).exitCode, 0);
  writeFile("A.FILE", "x");
  struct Case {
    std::string dir;
    std::string line;
  };
  for (const Case& c : {Case{"", "mldview: html takes a directory, not an empty name\n"},
                        Case{path("NOWHERE").string(),
                             "mldview: " + path("NOWHERE").string() +
                                 " does not exist (make the directory first)\n"},
                        Case{path("A.FILE").string(),
                             "mldview: " + path("A.FILE").string() + " is not a directory\n"}}) {
    ChildRunResult html = view({"html", c.dir});
    EXPECT_EQ(html.exitCode, 2) << c.dir;
    EXPECT_EQ(html.standardError, c.line);
    EXPECT_EQ(html.standardOutput, "");
  }
  EXPECT_FALSE(exists("index.html"));
  EXPECT_FALSE(exists("NOWHERE"));
}

// A .FBE cut short, a directory or a pipe in its place: every publishing command and the
// area's list name the record whose description broke off and end with exit code 1, and
// give every record with what could be read.
TEST_F(PublishFaultTest, ADamagedFbeIsNamedByEveryCommandThatReadsIt) {
  enum class Damage { kCutShort, kDirectory, kPipe };
  build(sampleDescription());
  ASSERT_EQ(run({"-T"}).exitCode, 0);
  const std::string fbe = readFile("DATA/UTIL.FBE");
  ASSERT_FALSE(fbe.empty());
  for (Damage damage : {Damage::kCutShort, Damage::kDirectory, Damage::kPipe}) {
#if defined(_WIN32)
    if (damage == Damage::kPipe) continue;  // no FIFO can stand in a Windows directory
#endif
    std::string line;
    fs::remove(path("DATA/UTIL.FBE"));
    if (damage == Damage::kCutShort) {
      writeFile("DATA/UTIL.FBE", fbe.substr(0, fbe.size() / 2 - 1));
      line = ": its chain reaches record ";
    } else if (damage == Damage::kDirectory) {
      fs::create_directory(path("DATA/UTIL.FBE"));
      line = ": UTIL.FBE cannot be read (a directory, not a file); its description is cut short there\n";
    } else {
#if !defined(_WIN32)
      ASSERT_EQ(::mkfifo(path("DATA/UTIL.FBE").c_str(), 0600), 0);
#endif
      line = ": UTIL.FBE cannot be read (not a regular file); its description is cut short there\n";
    }
    fs::create_directories(path("WWW"));
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"export", "UTIL"}, {"allfiles"}, {"list", "UTIL"},
          {"html", path("WWW").string()}}) {
      ChildRunResult result = runView(command, {}, 60);
      EXPECT_EQ(result.exitCode, 1) << command[0] << ": " << result.standardError;
      EXPECT_EQ(result.standardError.rfind("mldview: UTIL.FB record ", 0), 0u)
          << command[0] << ": " << result.standardError;
      EXPECT_NE(result.standardError.find(line), std::string::npos)
          << command[0] << ": " << result.standardError;
      if (command[0] == "export" || command[0] == "allfiles") {
        EXPECT_NE(result.standardOutput.find("QEDIT.ZIP"), std::string::npos) << command[0];
        EXPECT_NE(result.standardOutput.find("LIST.ARJ"), std::string::npos) << command[0];
      }
    }
    ChildRunResult check = view({"check"});
    EXPECT_EQ(check.exitCode, 1);
    fs::remove_all(path("DATA/UTIL.FBE"));
    writeFile("DATA/UTIL.FBE", fbe);
  }
}

// A record's date holds seconds since 1970 in 32 bits: every day from 1901-12-13 to
// 2038-01-19 is a --since bound, and a later day is refused, not wrapped to one before
// every record.
TEST_F(PublishFaultTest, SinceTakesEveryDayARecordHoldsAndRefusesLaterOnes) {
  build(sampleDescription());
  ASSERT_EQ(run({"-T"}).exitCode, 0);
  for (const char* all : {"1901-12-13", "1969-12-31", "1970-01-01"}) {
    ChildRunResult result = view({"allfiles", "--since", all});
    EXPECT_EQ(result.exitCode, 0) << all;
    EXPECT_NE(result.standardOutput.find("Total: 8 files, "), std::string::npos) << all;
  }
  ChildRunResult last = view({"allfiles", "--since", "2038-01-19"});
  EXPECT_EQ(last.exitCode, 0);
  EXPECT_NE(last.standardOutput.find("Total: 0 files, 0 bytes in 0 areas"), std::string::npos)
      << last.standardOutput;
  for (const char* late : {"2038-01-20", "2038-06-30", "2038-12-31", "2039-01-01", "1901-12-12"}) {
    ChildRunResult result = view({"allfiles", "--since", late});
    EXPECT_EQ(result.exitCode, 2) << late;
    EXPECT_EQ(result.standardOutput, "") << late;
    EXPECT_EQ(result.standardError,
              std::string("mldview: --since takes a date (YYYY-MM-DD, 1901-12-13 to 2038-01-19) "
                          "or a number of days, not ") + late + "\n");
  }
}

// A name that a list would give back as no file or as another (a NUL in it, a TAB, a
// first line led by a byte-order mark) is left out of the export with its line, and the
// list holds the rest; a name in lower case is written as it stands.
TEST_F(PublishFaultTest, ExportLeavesOutANameNoListCanCarryBack) {
  using namespace std::string_literals;
  build(sampleDescription());
  ASSERT_EQ(run({"-T"}).exitCode, 0);
  std::vector<FileRecord> before = fileRecords("DATA/UTIL.FB");
  ASSERT_GE(before.size(), 5u);
  renameRecord("UTIL", 0, "\xEF\xBB\xBF" "BOM  .ZIP"s);
  renameRecord("UTIL", 1, "\0NUL    .ZIP"s);
  renameRecord("UTIL", 2, "TAB\tX   .ZIP"s);
  renameRecord("UTIL", 3, "lower   .zip"s);
  ChildRunResult list = view({"export", "UTIL"});
  EXPECT_EQ(list.exitCode, 1);
  EXPECT_NE(list.standardError.find("mldview: UTIL.FB record 0 has a name a FILES.BBS cannot start with"),
            std::string::npos) << list.standardError;
  EXPECT_NE(list.standardError.find("mldview: UTIL.FB record 1 has a name a FILES.BBS cannot hold"),
            std::string::npos) << list.standardError;
  EXPECT_NE(list.standardError.find("mldview: UTIL.FB record 2 has a name a FILES.BBS cannot hold"),
            std::string::npos) << list.standardError;
  EXPECT_EQ(std::count(list.standardError.begin(), list.standardError.end(), '\n'), 3);
  EXPECT_EQ(list.standardOutput.rfind("lower.zip    ", 0), 0u) << list.standardOutput;
  EXPECT_EQ(list.standardOutput.find('\0'), std::string::npos);
  EXPECT_EQ(list.standardOutput.find('\t'), std::string::npos);
  EXPECT_EQ(list.standardOutput.find("BOM"), std::string::npos);
  EXPECT_NE(list.standardOutput.find("\r\nLIST.ARJ"), std::string::npos);
}

}  // namespace
