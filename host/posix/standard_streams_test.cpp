/*
 * Drives writeWhole over real pipes, once with the read end already closed and once with a
 * non-blocking write end drained by a second thread.
 */
#include "host/posix/standard_streams.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace {

TEST(StandardStreams, WriteToAPipeWhoseReaderHasGoneFailsWithEpipeAndEndsNothing) {
  int fds[2] = {-1, -1};
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  EXPECT_EQ(writeWhole(fds[1], "no one reads this"), EPIPE);  // and this process goes on
  sigset_t pending;
  ::sigemptyset(&pending);
  ASSERT_EQ(::sigpending(&pending), 0);
  EXPECT_EQ(::sigismember(&pending, SIGPIPE), 0);
  ::close(fds[1]);
}

TEST(StandardStreams, NonBlockingDescriptorGetsEveryByteWhenItsReaderIsSlow) {
  int fds[2] = {-1, -1};
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  ::fcntl(fds[0], F_SETFL, 0);  // the reader blocks; only the writer's end does not
  // Linux pipes hold 64 KiB by default, so four times that can fill one and send writeWhole into
  // its EAGAIN wait.
  const std::string text(256 * 1024, 'x');
  std::string received;
  std::thread reader([&received, fd = fds[0]] {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) received.append(buffer, got);
  });
  EXPECT_EQ(writeWhole(fds[1], text), 0);
  ::close(fds[1]);
  // The reader stops when read returns 0, which needs the write end closed first; joining earlier
  // would hang.
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(received.size(), text.size());
}

}  // namespace
