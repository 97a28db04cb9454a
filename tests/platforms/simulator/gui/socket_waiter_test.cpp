/*
 * Runs SocketWaiter::wait, which takes the arguments of select but keeps Qt events going, on one
 * end of a local socket pair. The tests check the result, the descriptor set and the time limit,
 * since wait writes back to the last two.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTimer>

#include "platforms/simulator/gui/socket_waiter.h"

namespace {

class SocketWaiterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_)); }
  void TearDown() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int fds_[2] = {-1, -1};
};

TEST_F(SocketWaiterTest, TimeOutRunsWindowEventsAndLeavesNoTime) {
  int fired = 0;
  QTimer::singleShot(0, [&] { ++fired; });
  fd_set reads;
  FD_ZERO(&reads);
  FD_SET(fds_[0], &reads);
  timeval limit{0, 250000};
  EXPECT_EQ(0, SocketWaiter{}.wait(fds_[0] + 1, &reads, nullptr, nullptr, &limit));
  EXPECT_EQ(1, fired);
  EXPECT_EQ(0, limit.tv_sec);
  EXPECT_EQ(0, limit.tv_usec);
  EXPECT_FALSE(FD_ISSET(fds_[0], &reads));
}

TEST_F(SocketWaiterTest, ReadySocketLeavesTheTimeLeft) {
  ASSERT_EQ(1, ::write(fds_[1], "x", 1));
  fd_set reads;
  FD_ZERO(&reads);
  FD_SET(fds_[0], &reads);
  timeval limit{100, 0};
  EXPECT_EQ(1, SocketWaiter{}.wait(fds_[0] + 1, &reads, nullptr, nullptr, &limit));
  EXPECT_TRUE(FD_ISSET(fds_[0], &reads));
  // The byte is there before the wait starts, so hardly any of the 100 s is used; the wide margin
  // allows for a slow machine.
  EXPECT_GT(limit.tv_sec, 50);
  EXPECT_LE(limit.tv_sec, 100);
}

TEST_F(SocketWaiterTest, ZeroTimeOutWaitsUntilReady) {
  // A socket that becomes ready from a window event: no limit meanwhile.
  QTimer::singleShot(20, [&] { ASSERT_EQ(1, ::write(fds_[1], "x", 1)); });
  fd_set reads;
  FD_ZERO(&reads);
  FD_SET(fds_[0], &reads);
  // Zero means no limit here, whereas select itself would return at once.
  timeval none{0, 0};
  EXPECT_EQ(1, SocketWaiter{}.wait(fds_[0] + 1, &reads, nullptr, nullptr, &none));
  EXPECT_EQ(0, none.tv_sec);
  // The zero limit does not come back as zero but as 1000 microseconds.
  EXPECT_EQ(1000, none.tv_usec);
}

TEST_F(SocketWaiterTest, PollFailureEndsTheWait) {
  fd_set reads;
  FD_ZERO(&reads);
  FD_SET(fds_[0], &reads);
  ::close(fds_[0]);
  timeval none{0, 0};
  EXPECT_EQ(-1, SocketWaiter{}.wait(fds_[0] + 1, &reads, nullptr, nullptr, &none));
  // TearDown closes both descriptors, so the one closed above is replaced by a valid duplicate of
  // the other end.
  fds_[0] = ::dup(fds_[1]);
}

}  // namespace
