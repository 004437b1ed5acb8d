// The thread that closes descriptors for the safe replacement: a queue of at
// most kMostPending descriptors, one worker, and the caller's wait at the end.
#include "platform/background_close_posix.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace taly::platform {
namespace {

constexpr std::size_t kMostPending = 64;

struct BackgroundClose {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<int> pending;
  bool ending = false;
  std::thread worker;

  void Work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return ending || !pending.empty(); });
      if (pending.empty()) return;
      int fd = pending.front();
      pending.pop_front();
      changed.notify_all();
      lock.unlock();
      ::close(fd);
      lock.lock();
    }
  }
};

std::unique_ptr<BackgroundClose>& Running() {
  static std::unique_ptr<BackgroundClose> running;
  return running;
}

}  // namespace

bool StartBackgroundClose() {
  if (Running()) return false;
  auto started = std::make_unique<BackgroundClose>();
  try {
    started->worker = std::thread([closer = started.get()] { closer->Work(); });
  } catch (const std::system_error&) {
    return false;
  }
  Running() = std::move(started);
  return true;
}

bool ClosingInBackground() { return Running() != nullptr; }

void CloseInBackground(int fd) {
  BackgroundClose* closer = Running().get();
  if (closer == nullptr) {
    ::close(fd);
    return;
  }
  std::unique_lock<std::mutex> lock(closer->mutex);
  closer->changed.wait(lock, [closer] { return closer->pending.size() < kMostPending; });
  closer->pending.push_back(fd);
  closer->changed.notify_all();
}

void FinishBackgroundClose() {
  std::unique_ptr<BackgroundClose> closer = std::move(Running());
  if (!closer) return;
  {
    std::lock_guard<std::mutex> lock(closer->mutex);
    closer->ending = true;
  }
  closer->changed.notify_all();
  closer->worker.join();
}

}  // namespace taly::platform
