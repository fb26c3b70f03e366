// melditor on a terminal (a pseudo-terminal that script(1) opens): the bytes of a list's
// description and of a FILE_ID.DIZ are shown, BEL and ESC included, as their code page
// 437 glyphs, so that nothing an uploader or a list wrote beeps or moves the cursor.
#include <string>

#include "tests/installation_fixture.h"

namespace {

class TerminalTest : public InstallationTest {
 protected:
  // melditor with the parameters, its standard output a terminal under a UTF-8 locale.
  ChildRunResult runOnTerminal(const std::string& parameters) {
    ChildRunRequest request;
    request.program = "/usr/bin/script";
    request.arguments = {"-qec", std::string(MELDITOR_BINARY) + " " + parameters, "/dev/null"};
    request.workingDirectory = root().string();
    request.environment["PATH"] = defaultPath();
    request.environment["QUORVANE"] = tree().quorvane;
    request.environment["MLDDRIVES"] = tree().mlddrives;
    request.environment["TEMP"] = path("TEMP").string() + "/";
    request.environment["MLDDUPE"] = path("DUPES").string() + "/";
    request.environment["TERM"] = "xterm";
    request.environment["LC_ALL"] = "C.UTF-8";
    request.timeoutSeconds = 30;
    ChildRunResult result = runChild(request);
    EXPECT_TRUE(result.started);
    return result;
  }
};

void replace(std::string& text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

TEST_F(TerminalTest, ControlBytesOfAListAndAFileIdDizShowAsTheirGlyphsAndNeverBeep) {
  if (!std::filesystem::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1) here";
  std::string description = sampleDescription();
  replace(description, "PKZIP204.EXE The classic", "PKZIP204.EXE The \a\x1b[2Jclassic");
  replace(description, "QEdit Advanced 3.0", "QEdit\a Advanced 3.0");
  build(description);
  ChildRunResult result = runOnTerminal("-T");
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  const std::string& shown = result.standardOutput;
  EXPECT_EQ(shown.find('\a'), std::string::npos) << "a BEL reached the terminal";
  EXPECT_NE(shown.find("The \u2022\u2190[2Jclassic"), std::string::npos) << shown;
  EXPECT_NE(shown.find("QEdit\u2022 Advanced 3.0"), std::string::npos) << shown;
  // The records keep the bytes as the list and the archive gave them.
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().description.str().substr(0, 9), "The \a\x1b[2J");
}

}  // namespace
