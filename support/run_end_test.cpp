/*
 * Runs endRun until it ends the process under the test host, then compares the exit code and the
 * lines on the error stream. One test covers failed file operations, the other a refusal.
 */
#include "support/run_end.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/fake_host.h"

namespace {

TEST(RunEnd, AFailedOperationEndsTheRunWithItsReportAndItsNumber) {
  struct Case {
    Status failure;
    std::string line;
  };
  // The second failure names neither operation nor path, so its line ends after the error's name,
  // without "during" or a colon.
  const std::vector<Case> cases = {
      {Status::failure(DosError::kAccessDenied, "lock", "C:\\DATA\\MELDITOR.LCK"),
       "MELDITOR: run-time error 5 (access denied) during lock: C:\\DATA\\MELDITOR.LCK"},
      {Status::failure(DosError::kDiskRead, "", ""),
       "MELDITOR: run-time error 100 (disk read error)"},
  };
  for (const Case& c : cases) {
    // A fresh host for each case, so exactly one error line is expected.
    TestHost t;
    t.setDrives("C=@/");  // a drive the host maps: no hint after the report
    EXPECT_EQ(t.runUntilExit([&] { endRun(t.host(), RunStop::onFailure(c.failure)); }),
              c.failure.code);
    ASSERT_EQ(t.screen.errors.size(), 1u);
    EXPECT_EQ(t.screen.errors[0], c.line);
  }
}

TEST(RunEnd, ARefusalEndsTheRunWithItsExitCodeAndNoReport) {
  TestHost t;
  EXPECT_EQ(t.runUntilExit([&] { endRun(t.host(), RunStop::refused(ExitCode::kAreaIndex)); }), 3);
  // A refusing step has shown its own lines already, so endRun adds none.
  EXPECT_TRUE(t.screen.errors.empty());
}

}  // namespace
