// What a toss asks of the file system, counted through the recording file system: each
// listed file is looked at once, each area's directory is searched for its lists once,
// the records go down in blocks (no write of its own for an entry), and everything else a
// list costs does not grow with its entries. Two tosses of the same shape, one twice as
// long as the other, tell the calls that come with each entry from those that come with
// each list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "driver/program.h"
#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"
#include "testkit/sample_tree.h"

namespace fs = std::filesystem;

namespace {

// The writes of one block of records: its .FBE chains, its .FB records, its FILES.IDX
// records. A block ends at 64 KiB, at the list's end, and before a duplicate leaves its
// area (here: is purged), so that the logs tell of the purge as soon as it is made.
constexpr int kWritesPerBlock = 3;
// The looks at the open file bases: one at FILES.IDX for a block's duplicate checks (a
// change by another program; once more every 512 entries in a long block), and one at each
// file before a block goes into it.
constexpr int kEntriesPerIndexLook = 512;
constexpr int kStoreFactsPerBlock = 4;
// The .FB records of a block before it is full.
constexpr int kRecordsPerBlock = 64 * 1024 / 145;

// Calls that ask what a name holds, without opening it.
const std::set<std::string> kMetadataCalls = {"name facts", "facts", "presence", "find",
                                              "directory"};

struct Counted {
  int entries = 0;
  int lists = 0;
  int purged = 0;  // duplicates of another area, each ending a block
  std::map<std::string, int> metadataPerListedFile;  // by listed name
  std::map<std::string, int> listSearchesPerDirectory;
  int writes = 0;
  int reads = 0;
  int storeFacts = 0;  // of the .FB, .FBE and FILES.IDX
  int others = 0;  // every other call that touches no listed file
  std::string summary;
};

std::string nameOf(const std::string& path) {
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string directoryOf(const std::string& path) {
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// An installation of two areas: the first lists `entries` files, of which every tenth is
// not there (an offline entry), every seventh is in FILES.IDX for the second area (a
// duplicate, purged under -V) and every thirteenth for the first area itself (a duplicate
// of the area, passed by); the second area lists ten files of its own.
std::string installation(int entries, std::vector<std::string>* missing) {
  std::ostringstream text;
  text << "config data=DATA/ logs=LOGS/ swap=0\n"
          "drive C\n"
          "area UTIL \"Utilities\" dir=FILES/UTIL/ base=UTIL\n"
          "genlist FILES.BBS " << entries << " UTL\n"
          "area GAMES \"Games\" dir=FILES/GAMES/ base=GAMES\n"
          "genlist FILES.BBS 10 GAM\n";
  for (int i = 1; i <= entries; ++i) {
    std::string name = generatedListName("UTL", static_cast<std::size_t>(i));
    if (i % 10 == 0) missing->push_back(name);
    if (i % 7 == 0) text << "index " << name << " 1\n";  // purged (every 91st is both)
    if (i % 13 == 0) text << "index " << name << " 0\n";
  }
  return text.str();
}

Counted countedToss(int entries) {
  Counted counted;
  TestHost host;
  std::vector<std::string> missing;
  SampleTreeResult tree = buildSampleTree(installation(entries, &missing), host.root());
  EXPECT_TRUE(tree.ok) << tree.error;
  for (const std::string& name : missing) fs::remove(host.root() / "FILES/UTIL" / name);
  fs::create_directories(host.root() / "TEMP");
  // As a sysop's files are: last changed well before the run, so that no look at a file
  // or directory changed within the clock's last tick is made again, whatever the load.
  // (Windows' C++ library cannot set a directory's time, and Windows keeps no index of a
  // directory's names to look at again: a directory's time is left there.)
  for (const auto& entry : fs::recursive_directory_iterator(host.root())) {
    std::error_code ignored;
    fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::seconds(10),
                        ignored);
  }
  host.environment.variables = {{"QUORVANE", tree.quorvane},
                                {"TEMP", (host.root() / "TEMP").string() + "/"}};
  host.environment.params = {"-F", "-V"};
  host.setDrives(tree.mlddrives);

  std::set<std::string> listed;
  for (int i = 1; i <= entries; ++i) {
    listed.insert(generatedListName("UTL", i));
    if (i % 7 == 0 && i % 10 != 0) ++counted.purged;  // a missing file is not purged
  }
  for (int i = 1; i <= 10; ++i) listed.insert(generatedListName("GAM", i));
  counted.entries = entries + 10;
  counted.lists = 2;

  FaultingFileSystem files(host.host().files);
  Host spied = host.hostWith(files);
  int exit = host.runUntilExit([&] { runProgram(spied); });
  EXPECT_EQ(exit, 0) << host.screen.text();

  std::map<std::string, int> byOperation;
  for (const FaultingFileSystem::Call& call : files.calls) {
    ++byOperation[call.operation];
    const std::string name = nameOf(call.path);
    const bool store = name == "FILES.IDX" || name.ends_with(".FB") || name.ends_with(".FBE");
    if (call.operation == "find" && name == "FILES.BB?") {
      ++counted.listSearchesPerDirectory[directoryOf(call.path)];
    }
    if (call.operation == "write") {
      ++counted.writes;
    } else if (call.operation == "read") {
      ++counted.reads;
    } else if (call.operation == "facts" && store) {
      ++counted.storeFacts;
    } else if (listed.count(name) != 0) {
      if (kMetadataCalls.count(call.operation) != 0) ++counted.metadataPerListedFile[name];
    } else {
      ++counted.others;
    }
  }
  for (const auto& [operation, count] : byOperation) {
    counted.summary += operation + " " + std::to_string(count) + "; ";
  }
  return counted;
}

TEST(HostCalls, EachListedFileIsLookedAtOnceAndAListCostsTheSameWhateverItsLength) {
  const Counted shorter = countedToss(500);
  const Counted longer = countedToss(1000);

  for (const Counted* toss : {&shorter, &longer}) {
    SCOPED_TRACE(toss->summary);
    // Every listed file is looked at, and once.
    EXPECT_EQ(static_cast<int>(toss->metadataPerListedFile.size()), toss->entries);
    int lookedAtAgain = 0;
    std::string first;
    for (const auto& [name, calls] : toss->metadataPerListedFile) {
      if (calls == 1) continue;
      if (lookedAtAgain++ == 0) first = name + " " + std::to_string(calls) + " times";
    }
    EXPECT_EQ(lookedAtAgain, 0) << "listed files looked at more than once, as " << first;
    // One search for the lists in each area's directory, and no other.
    EXPECT_EQ(static_cast<int>(toss->listSearchesPerDirectory.size()), toss->lists);
    for (const auto& [directory, searches] : toss->listSearchesPerDirectory) {
      EXPECT_EQ(searches, 1) << directory;

    }
    // The blocks: one per list at least, one more for each purge and for every full one.
    const int blocks = toss->lists + toss->purged + toss->entries / kRecordsPerBlock;
    EXPECT_LE(toss->writes, kWritesPerBlock * blocks + 16);
    EXPECT_LE(toss->storeFacts,
              toss->entries / kEntriesPerIndexLook + kStoreFactsPerBlock * blocks + 16);
  }
  // What the 500 more entries cost: nothing beyond their own looks and the blocks their
  // records and purges make.
  SCOPED_TRACE(shorter.summary + " / " + longer.summary);
  EXPECT_EQ(longer.others, shorter.others);
  const int moreEntries = longer.entries - shorter.entries;
  const int moreBlocks = longer.purged - shorter.purged + moreEntries / kRecordsPerBlock + 1;
  EXPECT_LE(longer.writes - shorter.writes, kWritesPerBlock * moreBlocks);
  EXPECT_LE(longer.storeFacts - shorter.storeFacts,
            moreEntries / kEntriesPerIndexLook + kStoreFactsPerBlock * moreBlocks);
  // The list and FILES.IDX are read in blocks of many entries.
  EXPECT_LE(longer.reads - shorter.reads, moreEntries / 10);
}

}  // namespace
