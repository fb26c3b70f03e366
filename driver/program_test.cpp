/*
 * Runs the whole program, or only its run summary, against a fake host and compares the exit code
 * and the screen text with what is expected. The start-up tests set the fake probes first and then
 * call runProgram, which ends through the host instead of returning. The summary tests share one
 * fixture, whose host, options and config must be filled in before the summary is drawn from them.
 */
#include "driver/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/banner.h"
#include "run/context.h"
#include "driver/run_summary.h"
#include "testkit/fake_host.h"
#include "tests/run_stop_code.h"

namespace {

// The first n rows of the screen.
std::vector<std::string> firstLines(const FakeScreen& screen, std::size_t n) {
  std::vector<std::string> lines = screen.lines();
  // With fewer than n rows, this pads with empty strings, so a short screen shows up as a
  // mismatch.
  lines.resize(n);
  return lines;
}

struct MemoryCase {
  std::uint64_t total;
  std::uint64_t largest;
  bool refused;
};

class MemoryCheckTest : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryCheckTest, NeedsFortyThousandBytesInAllAndInOneBlock) {
  TestHost t;
  t.probes.free = {GetParam().total, GetParam().largest};
  // The exit code is 1 whether the memory check refuses or the run gets past it, so only the text
  // below tells the two apart.
  EXPECT_EQ(t.runUntilExit([&] { runProgram(t.host()); }), 1);
  std::string text = t.screen.text();
  std::string message =
      "++ Insufficient conventional memory.  (" + std::to_string(GetParam().largest) + ")";
  EXPECT_EQ(text.find(message) != std::string::npos, GetParam().refused) << text;
  // Past the check, the run stops at the missing CONFIG.QV instead.
  EXPECT_EQ(text.find("Cannot locate the CONFIG.QV") != std::string::npos, !GetParam().refused);
}

// Either figure below 40752 refuses: a total of 40751 fails even beside a block of 40752, and a
// block of 40751 fails even with 900000 in all. Exactly 40752 for both passes.
INSTANTIATE_TEST_SUITE_P(Thresholds, MemoryCheckTest,
                         ::testing::Values(MemoryCase{40751, 40751, true},
                                           MemoryCase{40751, 40752, true},
                                           MemoryCase{900000, 40751, true},
                                           MemoryCase{40752, 40752, false}));

TEST(ProcessorCheck, An8086EndsTheRunAfterTheBanner) {
  TestHost t;
  // 0xF202 & 0xF000 is 0xF000, the 8086 pattern; 0x7002 further down leaves 0x7000 and passes.
  t.probes.flags = 0xF202;
  EXPECT_EQ(t.runUntilExit([&] { runProgram(t.host()); }), 1);
  std::vector<std::string> lines = t.screen.lines();
  // An assertion, not an expectation, because lines[4] is read below.
  ASSERT_GE(lines.size(), 5u);
  TestHost banner;
  showBanner(banner.host());
  EXPECT_EQ(firstLines(t.screen, 4), firstLines(banner.screen, 4));
  EXPECT_EQ(lines[4], "++ Requires a 80286-compatible system!");
  EXPECT_TRUE(processorIs286(t.probes) == false);
  t.probes.flags = 0x7002;
  EXPECT_TRUE(processorIs286(t.probes));
}

class RunSummaryTest : public ::testing::Test {
 protected:
  std::vector<std::string> summary(EnvironmentKind kind = EnvironmentKind::kPlainDos) {
    Context context{t.host(), options, config, kind};
    showRunSummary(context);
    return t.screen.lines();
  }
  TestHost t;
  RunOptions options;
  HostConfig config;
};

TEST_F(RunSummaryTest, PlainDosWithPurgeAndNoWrappingIsFourLines) {
  t.probes.onInterrupt = [](std::uint8_t number, Registers& r) {
    if (number == 0x21 && (r.ax >> 8) == 0x30) {
      // The low byte is the major version, 6, and the high byte the minor, 0x16 = 22.
      r.ax = 0x1606;  // DOS 6.22
      return true;
    }
    // The SHARE query goes unanswered here, and no SHARE line is expected.
    return false;
  };
  options.moveDupes = 0;
  options.tempDir = "C:\\TEMP\\";
  EXPECT_EQ(summary(), (std::vector<std::string>{"Operating under DOS v6.22.",
                                                 "Duplicate files will be purged.",
                                                 "Temporary working directory is \"C:\\TEMP\\\"",
                                                 " ", ""}));
}

TEST_F(RunSummaryTest, ShareMoveAndWrappingAddTheirLines) {
  t.probes.onInterrupt = [](std::uint8_t number, Registers& r) {
    if (number == 0x21 && (r.ax >> 8) == 0x30) {
      r.ax = 0x0005;  // DOS 5.0
      return true;
    }
    if (number == 0x2F && r.ax == 0x1000) {
      // AL = 0xFF is the multiplex reply for an installed SHARE.
      r.ax = 0x00FF;
      return true;
    }
    return false;
  };
  options.dupeDir = "C:\\DUPES\\";
  options.tempDir = "C:\\";
  options.wrapLongLines = 1;
  EXPECT_EQ(summary(), (std::vector<std::string>{
                           "Operating under DOS v5.0.", "SHARE file-sharing detected.",
                           "Duplicate files will be moved to \"C:\\DUPES\\\"",
                           "Temporary working directory is \"C:\\\"",
                           "Long (90 char/line) description wrapping enabled.", " ", ""}));
}

TEST_F(RunSummaryTest, PosixHostIsNamedTruthfully) {
  options.tempDir = "/tmp/";
  std::vector<std::string> lines = summary();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Operating under Linux v6.1.");
}

}  // namespace
