// The hint lines for a sysop's set-up mistakes on the way to the file areas: on standard
// error, beside the lines and exit codes the run gives anyway. (The archiver's hint is
// tested with the other archiver runs.)
#include <filesystem>
#include <string>

#include "tests/installation_fixture.h"

namespace {

using SetupHints = InstallationTest;

const char* kTree = R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file A.TXT "a"
list FILES.BBS
A.TXT   a text
endlist
)";

TEST_F(SetupHints, ADriveThatMlddrivesDoesNotMapIsNamed) {
#if defined(_WIN32)
  GTEST_SKIP() << "on Windows a letter MLDDRIVES does not map is the real drive";
#endif
  build(kTree);
  ChildRunResult result = run({}, {{"MLDDRIVES", ""}});
  EXPECT_EQ(result.exitCode, 1);  // the FAREAS.DAT box, as before
  EXPECT_NE(result.standardOutput.find("FAREAS.DAT"), std::string::npos);
  EXPECT_EQ(result.standardError,
            "MELDITOR: hint: drive C: of C:\\DATA\\ is not mapped; set MLDDRIVES, for example "
            "MLDDRIVES='C=/srv/bbs'\n");
}

TEST_F(SetupHints, ADataDirectoryWithoutFareasDatIsNamed) {
  build(kTree);
  std::filesystem::remove(path("DATA/FAREAS.DAT"));
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError,
            "MELDITOR: hint: the data directory C:\\DATA\\ (from CONFIG.QV) holds no FAREAS.DAT; "
            "check QUORVANE and MLDDRIVES\n");
}

}  // namespace
