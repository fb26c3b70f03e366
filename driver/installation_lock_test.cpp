/*
 * Checks how taking the installation's lock can end: held, given up after the wait, passed over
 * for want of a data directory, or failed. Drive C: is mapped to the test root, so messages carry
 * fixed DOS paths while the lock file can be looked up under the root. Waiting is measured on the
 * fake host's clock.
 */
#include "driver/installation_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "testkit/fake_host.h"
#include "tests/run_stop_code.h"

namespace {

class InstallationLockTest : public ::testing::Test {
 protected:
  InstallationLockTest() {
    t.setDrives("C=@/");
    // Writing this file also makes the DATA directory, without which the run would go on unlocked.
    t.writeFile("DATA/FAREAS.DAT", "");
    config.dataDir = "C:\\DATA\\";
  }

  // Runs the step; the exit code it stopped with, or -1 when the run went on.
  int lock(std::unique_ptr<FileLock>* held) {
    stop = lockInstallation(t.host(), options, config, held);
    return stopCode(stop);
  }

  TestHost t;
  RunOptions options;
  HostConfig config;
  RunStop stop;
};

TEST_F(InstallationLockTest, AFreeInstallationIsLockedAndItsLockFileMade) {
  std::unique_ptr<FileLock> held;
  EXPECT_EQ(lock(&held), -1);
  EXPECT_NE(held, nullptr);
  EXPECT_TRUE(t.exists("DATA/MELDITOR.LCK"));
  EXPECT_TRUE(t.screen.errors.empty());
}

TEST_F(InstallationLockTest, AHeldInstallationStopsTheRunWithOneLineAfterTheWait) {
  std::unique_ptr<FileLock> other;
  // Plays the other run by taking the lock directly. The ASSERTs end the test here if it is not
  // held, since the waits below would then prove nothing.
  ASSERT_TRUE(t.host().files.lockFile("C:\\DATA\\MELDITOR.LCK", 0, &other).ok());
  ASSERT_NE(other, nullptr);
  // Zero and one second have wordings of their own, "without waiting" and the singular "second".
  const std::vector<std::pair<std::uint32_t, std::string>> waits = {
      {0, "without waiting"}, {1, "after 1 second"}};
  for (const auto& [seconds, text] : waits) {
    // Both passes share one screen, so the line from the first has to go before the second is
    // compared.
    t.screen.errors.clear();
    options.lockWaitSeconds = seconds;
    std::unique_ptr<FileLock> held;
    const std::chrono::milliseconds before = t.clock.steady;
    EXPECT_EQ(lock(&held), 75);
    EXPECT_EQ(held, nullptr);
    // The wait lasts the whole time on the host's clock.
    EXPECT_EQ(t.clock.steady - before, std::chrono::seconds(seconds));
    EXPECT_EQ(t.screen.errors,
              std::vector<std::string>{"MELDITOR: another run holds the installation "
                                       "(C:\\DATA\\MELDITOR.LCK); gave up " + text});
  }
}

TEST_F(InstallationLockTest, WithoutADataDirectoryTheRunGoesOnAndAnUnopenableLockFileIsReported) {
  config.dataDir = "C:\\NODATA\\";
  std::unique_ptr<FileLock> held;
  EXPECT_EQ(lock(&held), -1);
  EXPECT_EQ(held, nullptr);
  // The step must not create the missing directory on its way to the lock file.
  EXPECT_FALSE(t.exists("NODATA"));

  // A lock file that cannot be opened is a failed operation for the run-time error report.
  config.dataDir = "C:\\DATA\\";
  // Writing a file beneath that name turns MELDITOR.LCK into a directory, which cannot be opened
  // as a lock file. The result is 5 and not the 75 of a busy installation.
  t.writeFile("DATA/MELDITOR.LCK/INSIDE", "");
  EXPECT_EQ(lock(&held), 5);
  EXPECT_EQ(stop.failure.operation, "lock");
  EXPECT_EQ(stop.failure.path, "C:\\DATA\\MELDITOR.LCK");
}

}  // namespace
