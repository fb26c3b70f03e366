#include "toss/area_walk.h"

#include <gtest/gtest.h>

#include <string>

#include "host/fake_host.h"
#include "host/fake_spy_files.h"
#include "tools/sample_tree.h"

namespace {

// A list the host will not let go of (locked by the BBS, say) stays where it is, and only
// the activity log says so.
TEST(AreaWalk, AListThatCannotBeDeletedIsLoggedAndKept) {
  TestHost t;
  SampleTreeResult tree = buildSampleTree(R"(
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file FOO.ZIP 10
list FILES.BBS
FOO.ZIP  A file
endlist
)",
                                          t.root());
  ASSERT_TRUE(tree.ok) << tree.error;
  SpyFileSystem spy(t.host().files);
  spy.failOpen = [](const std::string& operation, std::string_view path) {
    bool list = path.size() >= 9 && path.substr(path.size() - 9) == "FILES.BBS";
    return operation == "remove" && list
               ? Status::failure(DosError::kAccessDenied, "delete", std::string(path))
               : Status::success();
  };
  Host host = t.hostWith(spy);
  RunOptions options;
  options.loggingOn = 1;
  options.uploaderName = "MLD 1.10";
  HostConfig config;
  config.dataDir = t.path("DATA") + "/";
  config.logDir = t.path("LOGS") + "/";
  Context context{host, options, config};

  tossAreas(context);

  EXPECT_TRUE(t.exists("FILES/UTIL/FILES.BBS"));
  std::string log = t.readFile("LOGS/MELDITOR.LOG");
  std::string expected = "  Error purging: " + t.path("FILES/UTIL/") + "FILES.BBS\r\n";
  std::size_t at = log.find(expected);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.substr(at - 11, 3), "?  ");
  EXPECT_EQ(log.find("Purged:"), std::string::npos);
  EXPECT_NE(t.screen.text().find("Removing: " + t.path("FILES/UTIL/") + "FILES.BBS"),
            std::string::npos);
}

}  // namespace
