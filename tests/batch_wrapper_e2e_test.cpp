// An ARCHIVE.DAT command that is a batch file of the sysop's own, the Windows manual's way
// to hand the archive and the extraction directory to an archiver that wants them in
// another order: cmd.exe gives the batch file the archive as %1, the two names as %2 and
// %3 and the directory as %4, each path in its quotes, and the batch file's exit code is
// the command's. A POSIX shell has its $1 to $4 instead (descriptions_e2e_test.cpp).
#include <filesystem>
#include <string>

#include "tests/installation_fixture.h"

namespace {

using BatchWrapper = InstallationTest;

#if defined(_WIN32)

const char* kOneZip = R"(archiver ZIP : DIZWRAP.CMD~
config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive QEDIT.ZIP zip
member FILE_ID.DIZ
QEdit Advanced 3.0
endmember
endarchive
list FILES.BBS
QEDIT.ZIP    the list's text
endlist
)";

// As the manual's ARJDIZ.CMD: into the extraction directory, then extract there.
TEST_F(BatchWrapper, ABatchFileGetsTheArchiveTheNamesAndTheDirectoryInItsFourArguments) {
  build(kOneZip);
  writeFile("DIZWRAP.CMD", "@cd /d %4 && mldtestarc extract %1 %2 %3 .\r\n");
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  std::vector<FileRecord> util = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(util.size(), 1u);
  EXPECT_EQ(util[0].description, "QEdit Advanced 3.0");
}

// As the manual's UNZIPDIZ.CMD: unzip's 11 (a name not in the archive) becomes 0, any
// other code stays a failure.
TEST_F(BatchWrapper, ABatchFilesExitCodeIsTheCommands) {
  struct Case {
    int code;
    bool box;
  };
  for (const Case& c : {Case{11, false}, Case{12, true}, Case{3, true}}) {
    // A fresh installation for each case.
    for (const auto& entry : std::filesystem::directory_iterator(root())) {
      std::filesystem::remove_all(entry.path());
    }
    build(kOneZip);
    writeFile("DIZWRAP.CMD", "@mldtestarc exit " + std::to_string(c.code) +
                                 "\r\n@if errorlevel 11 if not errorlevel 12 exit /b 0\r\n"
                                 "@exit /b %errorlevel%\r\n");
    ChildRunResult result = run({});
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput.find("Memory Swap Error!") != std::string::npos, c.box)
        << c.code << result.standardOutput;
    std::vector<FileRecord> util = fileRecords("DATA/UTIL.FB");
    ASSERT_EQ(util.size(), 1u);
    EXPECT_EQ(util[0].description, "the list's text") << c.code;
  }
}

#else

TEST_F(BatchWrapper, ABatchFileGetsTheArchiveTheNamesAndTheDirectoryInItsFourArguments) {
  GTEST_SKIP() << "Windows only: a batch file that cmd.exe runs; a POSIX shell's commands "
                  "take $1 to $4";
}

#endif

}  // namespace
