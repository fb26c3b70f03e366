// The dry run (-N) on the sample installation: it shows every line the real toss shows,
// after one line saying so, and leaves every file and directory of the tree as it was.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNotice = "Dry run: nothing will be changed.";

// Everything a run could change below the root: each entry's kind, permissions, time and,
// for a file, its bytes.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    fs::file_status status = entry.symlink_status();
    std::ostringstream facts;
    facts << static_cast<int>(status.type()) << ' ' << static_cast<unsigned>(status.permissions());
    if (status.type() == fs::file_type::regular) {
      facts << ' ' << entry.last_write_time().time_since_epoch().count() << ' ';
      std::ifstream in(entry.path(), std::ios::binary);
      facts << in.rdbuf();
    }
    entries[fs::relative(entry.path(), root).string()] = facts.str();
  }
  return entries;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

class DryRunTest : public InstallationTest {};

TEST_F(DryRunTest, ShowsWhatTheTossShowsAndChangesNothing) {
  build(sampleDescription());
  const std::map<std::string, std::string> before = snapshot(root());

  ChildRunResult dry = run({"-N", "-T"});
  ASSERT_EQ(dry.exitCode, 0) << dry.standardError;
  EXPECT_EQ(snapshot(root()), before) << "the dry run changed the tree";
  EXPECT_TRUE(fs::is_empty(path("TEMP"))) << "its extraction directory is gone";

  std::vector<std::string> dryRows = rows(dry);
  auto notice = std::find(dryRows.begin(), dryRows.end(), kNotice);
  ASSERT_NE(notice, dryRows.end());
  dryRows.erase(notice);

  ChildRunResult real = run({"-T"});
  ASSERT_EQ(real.exitCode, 0) << real.standardError;
  EXPECT_EQ(maskTimes(joined(dryRows)), maskTimes(joined(rows(real))));
  EXPECT_EQ(dry.standardError, real.standardError);
  EXPECT_NE(snapshot(root()), before) << "the real run does change it";
}

TEST_F(DryRunTest, SecondRunSeesTheFirstRunsWritesAndRefreshesWithoutChangingThem) {
  // Within one dry run the file base grows as it would: -O refreshes, through the run's
  // own copy, an entry that the same run wrote earlier from another list.
  build(sampleDescription() +
        "area EXTRA \"Extra\" dir=FILES/EXTRA/ base=EXTRA\n"
        "file NEW.TXT 10\n"
        "list FILES.BBS\nNEW.TXT      First listing\nendlist\n"
        "list FILES.BB1\nNEW.TXT      Second listing\nendlist\n");
  const std::map<std::string, std::string> before = snapshot(root());
  ChildRunResult dry = run({"-N", "-O"});
  ASSERT_EQ(dry.exitCode, 0) << dry.standardError;
  EXPECT_EQ(snapshot(root()), before);
  std::string text = joined(rows(dry));
  EXPECT_NE(text.find("already in current area; record will be refreshed"),
            std::string::npos)
      << text;
}

}  // namespace
