/*
 * Checks that a watch wrapped around a spawner gives a hint when the command processor cannot be
 * started, gives it once, and hands results back unchanged. The fake spawner returns whatever
 * result a test has put in it and records its calls, while hints are counted as lines on the fake
 * screen's error stream. Calls that the watch only forwards, quoting among them, are checked
 * separately.
 */
#include "driver/command_processor_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/fake_host.h"

namespace {

struct Case {
  const char* name;
  SpawnResult result;
  std::size_t hints;  // over two runs
};

class CommandProcessorWatchTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandProcessorWatchTest, HintsOnceARunForAProcessorThatCannotStart) {
  FakeServices fakes;
  fakes.environment.variables["COMSPEC"] = "/no/such/shell";
  fakes.spawner.result = GetParam().result;
  CommandProcessorWatch watch(fakes.spawner, fakes.environment, fakes.screen);
  // Two runs through one watch, because the once-only rule lives in the watch object: a new one
  // for each run would hint again.
  for (int i = 0; i < 2; ++i) {
    SpawnResult result = watch.runCommandProcessor("/no/such/shell", " /c x> nul", {});
    // The caller sees what the host's spawner gave.
    EXPECT_EQ(result.started, GetParam().result.started);
    EXPECT_EQ(result.errorCode, GetParam().result.errorCode);
  }
  // A hint given does not block later commands; both still reach the wrapped spawner.
  EXPECT_EQ(fakes.spawner.calls.size(), 2u);
  EXPECT_EQ(fakes.screen.errors.size(), GetParam().hints);
}

// Only a processor that did not start, for a reason of its own, earns a hint. Codes 8 and 4 mean
// the host is short of memory or open files. StartedAndFailed carries a 1 from the command that
// ran, which says nothing against the processor.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CommandProcessorWatchTest,
    ::testing::Values(Case{"NotFound", SpawnResult{2, 2, false}, 1},
                      Case{"AccessDenied", SpawnResult{5, 5, false}, 1},
                      // Short of memory, any program fails: no fault of COMSPEC's.
                      Case{"OutOfMemory", SpawnResult{8, 8, false}, 0},
                      Case{"TooManyOpenFiles", SpawnResult{4, 4, false}, 0},
                      Case{"StartedAndFailed", SpawnResult{1, 0, true}, 0},
                      Case{"StartedAndReturnedZero", SpawnResult{0, 0, true}, 0}),
    [](const ::testing::TestParamInfo<Case>& outcome) { return std::string(outcome.param.name); });

TEST(CommandProcessorWatch, ProgramsStartedByTheirArgumentsPassThroughUnwatched) {
  FakeServices fakes;
  // The same result that earns a hint in the NotFound case. Here it comes through run(), which the
  // watch forwards without looking at it.
  fakes.spawner.result = SpawnResult{2, 2, false};
  CommandProcessorWatch watch(fakes.spawner, fakes.environment, fakes.screen);
  SpawnResult result = watch.run("arj", {"e", "X.ARJ"});
  EXPECT_FALSE(result.started);
  EXPECT_EQ(fakes.spawner.calls.size(), 1u);
  EXPECT_TRUE(fakes.screen.errors.empty());
  EXPECT_EQ(watch.defaultCommandProcessor(), "/bin/sh");
}

// A host whose command processor reads its own quoting, as cmd.exe does.
class BracketQuotingSpawner : public RecordingSpawner {
 public:
  // The angle brackets mark the text as this spawner's work, so a watch that fell back on an
  // inherited quoting would be noticed.
  std::string quotedForCommandProcessor(std::string_view hostPath) override {
    return "<" + std::string(hostPath) + ">";
  }
};

TEST(CommandProcessorWatch, PathsAreQuotedAsTheHostsCommandProcessorReadsThem) {
  FakeServices fakes;
  BracketQuotingSpawner host;
  CommandProcessorWatch watch(host, fakes.environment, fakes.screen);
  EXPECT_EQ(watch.quotedForCommandProcessor("C:\\FILES\\A&B.ZIP"), "<C:\\FILES\\A&B.ZIP>");
}

}  // namespace
