#include "console/log_append.h"

#include <gtest/gtest.h>

#include "host/fake_host.h"
#include "host/fake_spy_files.h"

namespace {

class LogAppendTest : public ::testing::Test {
 protected:
  TestHost t;
  SpyFileSystem spy{t.host().files};
  std::string log = t.path("MLDDUPE.LOG");
};

TEST_F(LogAppendTest, CreatesWithHeaderThenAppendsOnlyTheBytes) {
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "one\r\n"), LogAppend::kCreated);
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "two\r\n"), LogAppend::kAppended);
  EXPECT_EQ(t.readFile("MLDDUPE.LOG"), "HEAD\r\none\r\ntwo\r\n");
}

TEST_F(LogAppendTest, ALogThatCouldNotBeWrittenWholeWhenMadeIsMadeAgainNextTime) {
  // The disk fills after the first three bytes.
  spy.limitWrite = [](const std::string&, std::uint64_t offset, std::size_t sizeBytes) {
    std::size_t room = offset >= 3 ? 0 : static_cast<std::size_t>(3 - offset);
    return room < sizeBytes ? std::optional<std::size_t>(room) : std::nullopt;
  };
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "one\r\n"), LogAppend::kSkipped);
  EXPECT_FALSE(t.exists("MLDDUPE.LOG"));
  spy.limitWrite = {};
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "two\r\n"), LogAppend::kCreated);
  EXPECT_EQ(t.readFile("MLDDUPE.LOG"), "HEAD\r\ntwo\r\n");
}

TEST_F(LogAppendTest, AFullDiskNeverTakesAnExistingLogAway) {
  t.writeFile("MLDDUPE.LOG", "HEAD\r\nold\r\n");
  spy.limitWrite = [](const std::string&, std::uint64_t, std::size_t) {
    return std::optional<std::size_t>(0);
  };
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "new\r\n"), LogAppend::kSkipped);
  EXPECT_EQ(t.readFile("MLDDUPE.LOG"), "HEAD\r\nold\r\n");
}

}  // namespace
