// The closers' hand-over: every descriptor handed over is closed by the time
// the end returns, however few or many were handed, and nothing is left open.
#include "platform/background_close_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

namespace taly::platform {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// Fewer than wake a worker, exactly as many, a few times that, and more than
// may wait at once (the caller then waits for room).
TEST(BackgroundClose, EveryDescriptorHandedOverIsClosedByTheEnd) {
  for (std::size_t count : {1u, 7u, 8u, 9u, 50u, 300u}) {
    ASSERT_TRUE(StartBackgroundClose()) << count;
    std::vector<int> handed;
    for (std::size_t i = 0; i < count; ++i) {
      int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      handed.push_back(fd);
      CloseInBackground(fd);
    }
    FinishBackgroundClose();
    EXPECT_FALSE(ClosingInBackground());
    std::size_t open = 0;
    for (int fd : handed) open += IsOpen(fd) ? 1 : 0;
    EXPECT_EQ(open, 0u) << count << " handed over";
  }
}

TEST(BackgroundClose, WithoutTheThreadsADescriptorIsClosedAtOnce) {
  int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  CloseInBackground(fd);
  EXPECT_FALSE(IsOpen(fd));
}

}  // namespace
}  // namespace taly::platform
