/*
 * Calls appendToLog through a FaultingFileSystem laid over the test host's files, so that writes
 * can be cut short and opens recorded, and reads the log back through the host. Without a
 * KeptFiles each call finds the log by its path; with one, the open file is carried from call to
 * call.
 */
#include "console/log_append.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"

namespace {

class LogAppendTest : public ::testing::Test {
 protected:
  // Must stay declared first: spy and log are both initialised from it.
  TestHost t;
  FaultingFileSystem spy{t.host().files};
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
    // The 11 bytes of header and line are cut to 3 at offset 0; the rest, tried from offset 3,
    // finds no room. appendToLog then removes the file it made.
    std::size_t room = offset >= 3 ? 0 : static_cast<std::size_t>(3 - offset);
    return room < sizeBytes ? std::optional<std::size_t>(room) : std::nullopt;
  };
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "one\r\n"), LogAppend::kSkipped);
  EXPECT_FALSE(t.exists("MLDDUPE.LOG"));
  spy.limitWrite = {};
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "two\r\n"), LogAppend::kCreated);
  EXPECT_EQ(t.readFile("MLDDUPE.LOG"), "HEAD\r\ntwo\r\n");
}

// Only a log made by the same call is removed after a failed write.
TEST_F(LogAppendTest, AFullDiskNeverTakesAnExistingLogAway) {
  t.writeFile("MLDDUPE.LOG", "HEAD\r\nold\r\n");
  spy.limitWrite = [](const std::string&, std::uint64_t, std::size_t) {
    return std::optional<std::size_t>(0);
  };
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "new\r\n"), LogAppend::kSkipped);
  EXPECT_EQ(t.readFile("MLDDUPE.LOG"), "HEAD\r\nold\r\n");
}

TEST_F(LogAppendTest, AKeptLogIsWrittenAtItsEndAsItStandsAndOpenedAgainWhenReplaced) {
  KeptFiles kept;
  std::vector<std::string> opened;
  // Records each open or create and lets it go ahead by returning success.
  spy.failOpen = [&opened](const std::string& operation, std::string_view) {
    opened.push_back(operation);
    return Status{};
  };
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "one\r\n", &kept), LogAppend::kCreated);
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "two\r\n", &kept), LogAppend::kAppended);
  EXPECT_EQ(opened.size(), 2u) << "an open that failed, the create; nothing more";
  // Another program appends: the next line follows its bytes.
  std::ofstream(log, std::ios::app | std::ios::binary) << "theirs\r\n";
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "three\r\n", &kept), LogAppend::kAppended);
  EXPECT_EQ(t.readFile("MLDDUPE.LOG"), "HEAD\r\none\r\ntwo\r\ntheirs\r\nthree\r\n");
  // The log is taken away: it is made afresh, header first.
#if defined(_WIN32)
  // A file held open is moved aside on Windows (a delete stays pending until it is let go).
  std::filesystem::rename(log, t.path("MLDDUPE.OLD"));
#else
  // The open file outlives its name with a link count of 0, which makes appendToLog drop it and go
  // by the path again.
  std::filesystem::remove(log);
#endif
  EXPECT_EQ(appendToLog(spy, log, "HEAD\r\n", "four\r\n", &kept), LogAppend::kCreated);
  EXPECT_EQ(t.readFile("MLDDUPE.LOG"), "HEAD\r\nfour\r\n");
}

}  // namespace
